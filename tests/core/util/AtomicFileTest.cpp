#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

namespace {
mode_t modeOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}
}  // namespace

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaryBehind) {
    test::TempDir dir;
    const auto target = dir / "settings.json";
    writeFileAtomically(target, "first");
    writeFileAtomically(target, "second", {.privateFile = true});
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_THROW(writeFileAtomically(dir / "no/such/folder/x", "x"), FileWriteError);
    EXPECT_FALSE(readFile(dir / "missing"));
    EXPECT_FALSE(readFile(dir.path()));  // a folder is not a file
}

TEST(AtomicFile, OrdinaryFilesTakeTheUmaskInForceAtEachWrite) {
    test::TempDir dir;
    const mode_t previous = ::umask(022);
    writeFileAtomically(dir / "shared", "a");
    ::umask(077);
    writeFileAtomically(dir / "owner-only", "b");
    EXPECT_TRUE(writeNewFile(dir / "new", "c"));
    ::umask(previous);
    EXPECT_EQ(modeOf(dir / "shared"), 0644u);
    EXPECT_EQ(modeOf(dir / "owner-only"), 0600u);
    EXPECT_EQ(modeOf(dir / "new"), 0600u);
}

TEST(AtomicFile, NewFilesNeverReplaceExistingOnes) {
    test::TempDir dir;
    const auto target = dir / "2024-03-05 - report.pdf";
    EXPECT_TRUE(writeNewFile(target, "mine"));
    EXPECT_FALSE(writeNewFile(target, "theirs"));
    EXPECT_EQ(readFile(target), "mine");

    writeFileAtomically(dir / "other", "other");
    EXPECT_FALSE(moveWithoutReplacing(dir / "other", target));
    EXPECT_TRUE(moveWithoutReplacing(dir / "other", dir / "moved"));
    EXPECT_EQ(readFile(dir / "moved"), "other");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}
