#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/StrictPermissions.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

std::vector<Backup::LeftOut> sortedByPath(std::vector<Backup::LeftOut> items) {
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return items;
}

}  // namespace

// A file this user may not read (left by "sudo", unpacked with another owner's modes), a folder
// it may not list and one whose names it may list but whose files it may not open no longer
// stop the backup: everything else is backed up, what is missing is returned and named in the
// read-me, and the manifest lists only what the backup holds, so that verify and restore of it
// pass.
TEST(BackupLeftOut, WhatCannotBeReadIsLeftOutNamedAndTheRestIsWhole) {
    test::TestLibrary t;
    t.file("Labs/blood count.pdf", "%PDF-1.4 blood count");
    t.file("Labs/left by sudo.pdf", "%PDF-1.4 root's");
    t.file("Private/diary.txt", "not listed");
    t.file("Names only/letter.txt", "listed, not opened");
    test::TempDir out;
    const test::StrictPermissions strict;
    if (!test::modesKeepOut(out.path())) GTEST_SKIP() << "this test's user reads files whatever their modes";
    const test::ModeForScope file(t.root() / "Labs/left by sudo.pdf", fs::perms::none);
    const test::ModeForScope folder(t.root() / "Private", fs::perms::none);
    const test::ModeForScope namesOnly(t.root() / "Names only", fs::perms::owner_read);

    const fs::path backup = out / "b.zeltbackup";
    const Backup::Created created = Backup::create(t.library(), backup, {}, {});
    const std::vector<Backup::LeftOut> expected{
        {"Labs/left by sudo.pdf", false, "permission denied"},
        {"Names only/letter.txt", false, "permission denied"},
        {"Private", true, "permission denied"},
    };
    EXPECT_EQ(sortedByPath(created.leftOut), expected);
    EXPECT_FALSE(created.complete());
    EXPECT_EQ(created.manifest.leftOut, std::optional<std::int64_t>(3)) << "the restore window says so";

    std::vector<std::string> paths;
    for (const Backup::FileEntry& entry : created.manifest.files) paths.push_back(entry.path);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Labs/blood count.pdf"), paths.end());
    for (const std::string& path : paths)
        EXPECT_TRUE(path != "Labs/left by sudo.pdf" && !path.starts_with("Private") && !path.starts_with("Names only/"))
            << path;

    const auto [manifest, report] = Backup::verify(backup, std::nullopt, {});
    EXPECT_EQ(manifest, created.manifest);
    EXPECT_TRUE(report.failedFiles.empty());
    EXPECT_EQ(report.verifiedFiles, static_cast<std::int64_t>(paths.size()));
    const fs::path restored = out / "Restored";
    EXPECT_EQ(Backup::restore(backup, std::nullopt, Backup::NewFolder{restored}, {}).restored,
              static_cast<std::int64_t>(paths.size()));
    EXPECT_EQ(readFile(restored / "Labs/blood count.pdf"), "%PDF-1.4 blood count");
    EXPECT_FALSE(fs::exists(restored / "Labs/left by sudo.pdf"));

    const std::optional<std::string> readme =
        Backup::withMounted(backup, std::nullopt, [](const fs::path& root) { return readFile(root / "README.txt"); });
    ASSERT_TRUE(readme);
    std::vector<std::string> lines;
    std::istringstream stream(*readme);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[2].starts_with("Medical/ is a copy of your Medical folder without what is left out below: "))
        << lines[2];
    const auto heading = std::find(lines.begin(), lines.end(),
                                   "Left out, as Zelt could not read them (let your account read them, then back up "
                                   "again):");
    ASSERT_NE(heading, lines.end()) << *readme;
    std::vector<std::string> listed(heading + 1, std::find(heading, lines.end(), ""));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"  Labs/left by sudo.pdf: permission denied",
                                                "  Names only/letter.txt: permission denied",
                                                "  Private/: permission denied (nothing in it could be listed)"}));
}
