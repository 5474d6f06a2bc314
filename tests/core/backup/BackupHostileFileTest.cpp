#include <gtest/gtest.h>

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

struct RawFile {
    std::string path;  // below "Medical"
    unsigned mode;
    std::string bytes;
};

la_ssize_t append(archive*, void* text, const void* bytes, size_t length) {
    static_cast<std::string*>(text)->append(static_cast<const char*>(bytes), length);
    return static_cast<la_ssize_t>(length);
}

// A backup file written with the tar library directly, with entry modes that no backup of
// ours writes, and a manifest that lists the files.
void rawBackup(const fs::path& file, const std::vector<RawFile>& files) {
    Backup::Manifest manifest;
    for (const RawFile& raw : files) {
        Sha256 hash;
        hash.update(raw.bytes);
        manifest.files.push_back({raw.path, static_cast<std::int64_t>(raw.bytes.size()), hash.finish()});
    }
    std::vector<RawFile> entries;
    for (const RawFile& raw : files) entries.push_back({"Medical/" + raw.path, raw.mode, raw.bytes});
    entries.push_back({std::string(Backup::manifestName), 0600, manifest.encoded()});

    std::string compressed;
    archive* tar = archive_write_new();
    archive_write_set_format_gnutar(tar);
    ASSERT_EQ(archive_write_add_filter_zstd(tar), ARCHIVE_OK);
    archive_write_set_bytes_per_block(tar, 0);  // no padding after the compressed stream
    ASSERT_EQ(archive_write_open(tar, &compressed, nullptr, append, nullptr), ARCHIVE_OK);
    std::uint64_t tarBytes = 0;
    for (const RawFile& entry : entries) {
        archive_entry* header = archive_entry_new();
        archive_entry_set_pathname(header, entry.path.c_str());
        archive_entry_set_filetype(header, AE_IFREG);
        archive_entry_set_perm(header, entry.mode);
        archive_entry_set_size(header, static_cast<la_int64_t>(entry.bytes.size()));
        ASSERT_EQ(archive_write_header(tar, header), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(tar, entry.bytes.data(), entry.bytes.size()),
                  static_cast<la_ssize_t>(entry.bytes.size()));
        archive_entry_free(header);
        tarBytes += 1024 + entry.bytes.size();
    }
    ASSERT_EQ(archive_write_close(tar), ARCHIVE_OK);
    archive_write_free(tar);
    BackupImageHeader header;
    header.contentBytes = tarBytes;
    writeFileAtomically(file, header.encode() + compressed);
}

unsigned modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Backup::BackupError& error) {
        return error.what();
    }
    return "no failure";
}

}  // namespace

// A backup of a few kilobytes can hold a manifest that decompresses to gigabytes; it is
// refused by what its files can need before it is read into memory. A real manifest of
// names that take the most room when written escaped still reads.
TEST(BackupHostileFile, AManifestLargerThanItsFilesCanNeedIsRefused) {
    test::TempDir dir;
    Backup::Manifest manifest;
    manifest.files = {{"a.txt", 1, std::string(64, '0')}, {"b.txt", 1, std::string(64, '0')}};
    const fs::path bomb = dir / "bomb.zeltbackup";
    test::handMadeBackup(bomb, manifest, {{"a.txt", "a"}, {"b.txt", "b"}}, std::string(8u << 20, ' '));
    ASSERT_LT(fs::file_size(bomb), 4096u);

    const std::string refused =
        "Backup file tool failed: the backup file is damaged (its manifest is larger than a list of its 2 files can be)";
    const fs::path target = dir / "Restored";
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"verify", [&] { Backup::verify(bomb, std::nullopt, {}); }},
        {"open", [&] { Backup::manifestOf(bomb, std::nullopt); }},
        {"restore", [&] { Backup::restore(bomb, std::nullopt, Backup::NewFolder{target}, {}); }},
    };
    for (const auto& [name, operation] : operations) EXPECT_EQ(failureOf(operation), refused) << name;
    EXPECT_FALSE(fs::exists(target));

    Backup::Manifest escaped;
    std::vector<std::pair<std::string, std::string>> files;
    for (char c = 'a'; c < 'a' + 20; ++c) {
        const std::string path = std::string(1, c) + std::string(250, '\x01');
        escaped.files.push_back({path, 1, "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"});  // "a"
        files.emplace_back(path, "a");
    }
    const fs::path real = dir / "escaped.zeltbackup";
    test::handMadeBackup(real, escaped, files);
    EXPECT_EQ(Backup::manifestOf(real, std::nullopt), escaped);
    EXPECT_EQ(Backup::verify(real, std::nullopt, {}).second.verifiedFiles, 20);
    EXPECT_EQ(Backup::restore(real, std::nullopt, Backup::NewFolder{dir / "Escaped"}, {}).restored, 20);
}

namespace {

// The path of crafted file `index`: about 4,000 bytes in folders of a file system's longest names.
std::string longPath(int index) {
    std::string path;
    for (int part = 0; part < 15; ++part) path += std::string(255, static_cast<char>('a' + part)) + "/";
    return path + std::to_string(index) + std::string(150, 'z');
}

// The crafted backups' files: the benchmark's has 4,000, which only takes longer.
constexpr int longPathFiles = 400;

// A backup of empty files with paths of about 4,000 bytes, and `manifest` as its manifest.
void longPathBackup(const fs::path& file, const std::string& manifest) {
    BackupImage::Writer writer(file, std::nullopt);
    for (int i = 0; i < longPathFiles; ++i) writer.addData("Medical/" + longPath(i), "", 0);
    writer.addData(std::string(Backup::manifestName), manifest, 0);
    writer.commit();
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

}  // namespace

// Long paths allow a manifest of some megabytes (4,000 of them, as in a crafted file of 40 KB,
// tens of megabytes), and one that size is all a backup of a few kilobytes needs to hold: the manifest is refused when it is larger than the list of exactly these
// paths, and as soon as it is parsed into more than such a list holds, never read whole into
// a tree first. The list itself reads.
TEST(BackupHostileFile, AManifestThatIsNoListOfTheFilesIsRefusedAsItIsParsed) {
    test::TempDir dir;
    const std::string damaged = "Backup file tool failed: the backup file is damaged (";
    const std::string listHead = R"({"app":"Zelt","files":[)";
    const struct {
        const char* name;
        std::string manifest;
        std::string refusal;
    } cases[] = {
        {"larger than the list", listHead + repeated("0,", 1'000'000) + "0]}",
         "its manifest is larger than a list of its 400 files can be)"},
        {"more entries than files", listHead + repeated("{},", 4'000) + "{}]}",
         "its manifest lists more than its 400 files)"},
        {"a path too long", listHead + R"({"path":")" + std::string(5000, 'p') + R"("}]})",
         "its manifest holds a text of 5000 bytes)"},
        {"nested deeper", listHead + R"({"path":[[]]}]})", "its manifest is nested deeper than a list of files)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "crafted.zeltbackup";
        longPathBackup(file, c.manifest);
        EXPECT_LT(fs::file_size(file), 20'000u);
        EXPECT_EQ(failureOf([&] { Backup::manifestOf(file, std::nullopt); }), damaged + c.refusal);
        EXPECT_EQ(failureOf([&] { Backup::verify(file, std::nullopt, {}); }), damaged + c.refusal);
        const fs::path target = dir / "Restored";
        EXPECT_EQ(failureOf([&] { Backup::restore(file, std::nullopt, Backup::NewFolder{target}, {}); }),
                  damaged + c.refusal);
        EXPECT_FALSE(fs::exists(target));
    }

    Backup::Manifest list;
    for (int i = 0; i < longPathFiles; ++i)
        list.files.push_back({longPath(i), 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"});
    std::sort(list.files.begin(), list.files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    const fs::path real = dir / "long.zeltbackup";
    longPathBackup(real, list.encoded());
    EXPECT_EQ(Backup::manifestOf(real, std::nullopt).files.size(), static_cast<std::size_t>(longPathFiles));
}

// Set-id bits and write access for everyone never come back with a restore; the user's umask
// has its say, and a file that was private stays private.
TEST(BackupHostileFile, RestoredFilesGetOrdinaryPermissions) {
    test::TempDir dir;
    const fs::path file = dir / "modes.zeltbackup";
    rawBackup(file, {{"setid", 06777, "s"}, {"private.txt", 0600, "p"}, {"tool", 0755, "t"}, {"open.txt", 0666, "o"}});

    struct Case {
        unsigned umask;
        unsigned setid, privateFile, tool, open;
    };
    const Case cases[] = {
        {022, 0755, 0600, 0755, 0644},
        {0, 0775, 0600, 0755, 0664},
        {077, 0700, 0600, 0700, 0600},
    };
    const mode_t before = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.umask);
        ::umask(static_cast<mode_t>(c.umask));
        const fs::path target = dir / ("Restored-" + std::to_string(c.umask));
        EXPECT_EQ(Backup::restore(file, std::nullopt, Backup::NewFolder{target}, {}).restored, 4);
        EXPECT_EQ(modeOf(target / "setid"), c.setid);
        EXPECT_EQ(modeOf(target / "private.txt"), c.privateFile);
        EXPECT_EQ(modeOf(target / "tool"), c.tool);
        EXPECT_EQ(modeOf(target / "open.txt"), c.open);
    }
    ::umask(before);
}
