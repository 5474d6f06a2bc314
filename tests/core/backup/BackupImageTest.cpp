#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

using Kind = BackupImageError::Kind;

// Larger than one 4 MiB chunk, so an encrypted file has several.
std::string bigBytes() {
    std::string bytes(9u << 20, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

void writeBackup(const fs::path& file, const std::optional<std::string>& password, const fs::path& big) {
    BackupImage::Writer writer(file, password);
    writer.addFolder("Medical", 0700, 0);
    writer.addData("Medical/Zprávy/správa — 2024.txt", "výsledky", 1700000000);
    writer.addFile("Medical/big.bin", big);
    writer.addData("Medical/z.txt", "last", 0);
    writer.commit();
}

Kind failureKind(const std::function<void()>& action) {
    try {
        action();
    } catch (const BackupImageError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no BackupImageError";
    return Kind::io;
}

void flipByte(const fs::path& file, std::uintmax_t at) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(at));
    char c = 0;
    stream.get(c);
    stream.seekp(static_cast<std::streamoff>(at));
    stream.put(static_cast<char>(c ^ 0x40));
}

}  // namespace

TEST(BackupImage, RoundTripsFoldersAndFilesWithAndWithoutPassword) {
    test::TempDir dir;
    const std::string big = bigBytes();
    test::put(dir / "big.bin", big);
    for (const std::optional<std::string>& password : {std::optional<std::string>(), std::optional<std::string>("heslo ž")}) {
        SCOPED_TRACE(password.value_or("no password"));
        const fs::path file = dir / "b.zeltbackup";
        writeBackup(file, password, dir / "big.bin");
        EXPECT_EQ(BackupImage::isEncrypted(file), password.has_value());
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

        const fs::path target = dir / (password ? "out-encrypted" : "out-plain");
        fs::create_directory(target);
        BackupImage::extract(file, password, target);
        EXPECT_EQ(readFile(target / "Medical/Zprávy/správa — 2024.txt"), "výsledky");
        EXPECT_EQ(readFile(target / "Medical/big.bin"), big);
        EXPECT_EQ(readFile(target / "Medical/z.txt"), "last");
        struct stat info {};
        ASSERT_EQ(::stat((target / "Medical/Zprávy/správa — 2024.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, 1700000000);
    }
}

TEST(BackupImage, TheWriterHashesExactlyTheBytesItStores) {
    test::TempDir dir;
    test::put(dir / "a.txt", "abc");
    BackupImage::Writer writer(dir / "b.zeltbackup", std::nullopt);
    const BackupImage::Written written = writer.addFile("a.txt", dir / "a.txt");
    EXPECT_EQ(written, (BackupImage::Written{3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}));
    EXPECT_THROW(writer.addFile("missing", dir / "missing"), fs::filesystem_error);
}

TEST(BackupImage, PasswordFailuresAndDamageAreTold) {
    test::TempDir dir;
    test::put(dir / "big.bin", bigBytes());
    const fs::path encrypted = dir / "e.zeltbackup";
    const fs::path plain = dir / "p.zeltbackup";
    writeBackup(encrypted, "right", dir / "big.bin");
    writeBackup(plain, std::nullopt, dir / "big.bin");
    test::put(dir / "other.zeltbackup", "not a backup at all, just text");

    int targets = 0;
    const auto extractInto = [&](const fs::path& file, const std::optional<std::string>& password) {
        const fs::path target = dir / ("t" + numbers::integer(++targets));
        fs::create_directory(target);
        return [=] { BackupImage::extract(file, password, target); };
    };
    EXPECT_EQ(failureKind(extractInto(encrypted, "wrong")), Kind::wrongPassword);
    EXPECT_EQ(failureKind(extractInto(encrypted, std::nullopt)), Kind::wrongPassword);
    EXPECT_EQ(failureKind(extractInto(dir / "other.zeltbackup", std::nullopt)), Kind::notABackupFile);
    EXPECT_FALSE(BackupImage::isEncrypted(dir / "other.zeltbackup"));

    // Cut short exactly at a chunk boundary: the missing last chunk is noticed.
    const fs::path cut = dir / "cut.zeltbackup";
    fs::copy_file(encrypted, cut);
    fs::resize_file(cut, 96 + ((4u << 20) + 16));
    EXPECT_EQ(failureKind(extractInto(cut, "right")), Kind::damaged);

    const fs::path cutPlain = dir / "cut-plain.zeltbackup";
    fs::copy_file(plain, cutPlain);
    fs::resize_file(cutPlain, fs::file_size(plain) - 10);
    EXPECT_EQ(failureKind(extractInto(cutPlain, std::nullopt)), Kind::damaged);
}

TEST(BackupImage, ACorruptedChunkStopsTheReadThere) {
    test::TempDir dir;
    test::put(dir / "big.bin", bigBytes());
    const fs::path file = dir / "e.zeltbackup";
    writeBackup(file, "pw", dir / "big.bin");
    flipByte(file, 96 + (4u << 20) + 16 + 100);  // inside the second chunk

    std::vector<std::string> seen;
    EXPECT_EQ(failureKind([&] {
                  BackupImage::read(file, "pw", [&](const BackupImage::Item& item, const BackupImage::ReadData& data) {
                      data([](std::string_view) {});
                      seen.push_back(item.path);
                  });
              }),
              Kind::damaged);
    // The file spanning the damaged chunk and everything after it never arrive.
    EXPECT_EQ(seen, (std::vector<std::string>{"Medical", "Medical/Zprávy/správa — 2024.txt"}));
}

TEST(BackupImage, EntriesThatWouldLeaveTheTargetAreRefused) {
    test::TempDir dir;
    for (const std::string path : {"../escape.txt", "/etc/escape.txt", "Medical//x", "Medical/./x"}) {
        SCOPED_TRACE(path);
        const fs::path file = dir / "hostile.zeltbackup";
        {
            BackupImage::Writer writer(file, std::nullopt);
            writer.addData(path, "x", 0);
            writer.commit();
        }
        fs::create_directories(dir / "target");
        EXPECT_EQ(failureKind([&] { BackupImage::extract(file, std::nullopt, dir / "target"); }), Kind::damaged);
        EXPECT_FALSE(fs::exists(dir / "escape.txt"));
        EXPECT_TRUE(fs::is_empty(dir / "target"));
    }
}

TEST(BackupImage, SafePaths) {
    struct Case {
        std::string path;
        bool safe;
    };
    const Case cases[] = {
        {"Medical/a.pdf", true},   {"a", true},          {"", false},           {"/a", false},
        {"a/../b", false},         {"..", false},        {"a/./b", false},      {"a//b", false},
        {"a/", false},             {std::string("a\0b", 3), false},             {std::string(300, 'x'), false},
        {"a/" + std::string(255, 'x'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(BackupImage::isSafePath(c.path), c.safe) << c.path;
}
