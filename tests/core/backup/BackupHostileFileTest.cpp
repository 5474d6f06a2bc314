#include <gtest/gtest.h>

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
