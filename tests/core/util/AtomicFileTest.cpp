/*
 * Checks, on real files in a fresh temporary folder per test, that writes replace a file whole or
 * refuse to touch an existing one. Results are judged by content, permission bits and the number
 * of folder entries, since a forgotten temporary shows up as an extra entry. The last test cuts a
 * write off midway and hands the temporary left behind to the stale sweep.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/CutOffChild.hpp"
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
    // The replacement has to end up private although the file it replaces was written without that
    // option.
    writeFileAtomically(target, "second", {.privateFile = true});
    EXPECT_EQ(readFile(target), "second");
    EXPECT_EQ(modeOf(target), 0600u);
    // A default-made directory_iterator is the end, so the distance counts the folder's entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_THROW(writeFileAtomically(dir / "no/such/folder/x", "x"), FileWriteError);
    EXPECT_FALSE(readFile(dir / "missing"));
    EXPECT_FALSE(readFile(dir.path()));  // a folder is not a file
}

TEST(AtomicFile, OrdinaryFilesTakeTheUmaskInForceAtEachWrite) {
    test::TempDir dir;
    // The umask belongs to the whole process, so it is put back before the checks. 0666 without
    // 022 is 0644, and without 077 is 0600; a mask remembered from the first write would give the
    // second file 0644.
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
    // The refused move must leave its source in place, because the next line moves it.
    EXPECT_FALSE(moveWithoutReplacing(dir / "other", target));
    EXPECT_TRUE(moveWithoutReplacing(dir / "other", dir / "moved"));
    EXPECT_EQ(readFile(dir / "moved"), "other");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// A new file's write cut off in the user's folders leaves a temporary that backups leave out
// (our prefix), that no one else can read, and that the stale-temporary sweep knows.
TEST(AtomicFile, ACutOffNewFileLeavesAPrivateTemporaryOfOurPrefixThatTheSweepRemoves) {
    test::TempDir dir;
    const auto target = dir / "2014-03-13 - report.pdf";
    // The text is 65536 bytes, so a cut after 4096 is sure to fall inside the write.
    ASSERT_TRUE(test::cutOffAfterWriting(4096, [&] { writeNewFile(target, std::string(64 << 10, 'x')); }));
    EXPECT_FALSE(std::filesystem::exists(target));
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    const std::string name = left[0].filename().string();
    EXPECT_TRUE(name.starts_with(std::string(temporaryPrefix) + "2014-03-13 - report.pdf.")) << name;
    EXPECT_EQ(modeOf(left[0]), 0600u);

    // Young, it may belong to a write under way; old, it goes, by its target's name or any.
    for (const std::string_view targetName : {std::string_view("2014-03-13 - report.pdf"), std::string_view()}) {
        // The sweep deletes the file, so a fresh copy is set aside and renamed back for the next
        // round, where it counts as young again.
        std::filesystem::copy_file(left[0], dir / "copy");
        removeStaleTemporaries(dir.path(), targetName);
        EXPECT_TRUE(std::filesystem::exists(left[0]));
        std::filesystem::last_write_time(left[0], std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        removeStaleTemporaries(dir.path(), targetName, std::chrono::minutes(5));
        EXPECT_FALSE(std::filesystem::exists(left[0]));
        std::filesystem::rename(dir / "copy", left[0]);
    }
    // With an age limit of zero only the name can protect the file: "report.pdf" is merely the end
    // of its target's name.
    removeStaleTemporaries(dir.path(), "report.pdf", std::chrono::seconds(0));
    EXPECT_TRUE(std::filesystem::exists(left[0]));  // another file's temporary stays
}
