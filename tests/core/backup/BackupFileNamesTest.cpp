#include <gtest/gtest.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// "név.txt" as an old Windows zip or a drive mounted for another character set names it: Latin-1.
const std::string latin1Name = "Letters/n\xe9v.txt";

// The backup of a library holding `latin1Name` as this version makes it, or as an earlier one
// did.
fs::path backupOf(test::TestLibrary& library, const fs::path& folder, bool earlierVersion) {
    const fs::path file = folder / "names.zeltbackup";
    Backup::create(library.library(), file, {}, [](auto&) {});
    if (!earlierVersion) return file;
    test::asEarlierVersionWroteIt(file, folder / "earlier.zeltbackup");
    return folder / "earlier.zeltbackup";
}

}  // namespace

// A name that is no UTF-8 comes back byte for byte, into a new folder and into a library. A
// backup of an earlier version lost it from its list of files: everything else comes back, the
// database included, and the report names it and why.
TEST(BackupFileNames, ANameThatIsNoUTF8IsRestoredAndOneAnEarlierVersionLostIsNamed) {
    for (const bool earlierVersion : {false, true}) {
        for (const bool merge : {false, true}) {
            SCOPED_TRACE(std::string(earlierVersion ? "earlier version's backup" : "this version's backup") +
                         (merge ? ", merged" : ", into a new folder"));
            test::TempDir dir;
            test::TestLibrary source;
            source.file("Letters/a.txt", "a\n");
            source.file(latin1Name, "x\n");
            const fs::path file = backupOf(source, dir.path(), earlierVersion);

            std::optional<test::TestLibrary> library;
            fs::path target = dir / "Restored";
            Backup::RestoreMode mode = Backup::NewFolder{target};
            if (merge) {
                library.emplace();
                target = library->root();
                mode = Backup::MergeInto{&library->library()};
            }
            const Backup::Report report = Backup::restore(file, std::nullopt, mode, [](auto&) {});

            EXPECT_EQ(readFile(target / "Letters/a.txt"), "a\n");
            if (!merge) {
                EXPECT_TRUE(fs::is_regular_file(target / "Zelt/Data/health.sqlite"));
            }
            if (!earlierVersion) {
                EXPECT_EQ(readFile(target / latin1Name), "x\n");
                EXPECT_TRUE(report.notRestored.empty()) << report.description();
                continue;
            }
            EXPECT_FALSE(fs::exists(target / latin1Name));
            const std::string shown = "Letters/n\xEF\xBF\xBDv.txt";
            ASSERT_EQ(report.notRestored.size(), 1u) << report.description();
            EXPECT_EQ(report.notRestored[0].description(),
                      shown + ": its name holds bytes that are no UTF-8, which the earlier version of Zelt that made "
                              "this backup did not keep in its list of files");
            EXPECT_NE(report.description().find(", 1 not restored (" + shown + ")"), std::string::npos)
                << report.description();
        }
    }
}

// A file that cannot be placed (here, a file stands where its folder goes) stops nothing: the
// rest is placed, and the file is named with why.
TEST(BackupFileNames, WhatCannotBePlacedIsNamedAndTheRestIsPlaced) {
    test::TempDir dir;
    test::TestLibrary source;
    source.file("Letters/a.txt", "a\n");
    source.file("Notes/b.txt", "b\n");
    const fs::path file = backupOf(source, dir.path(), false);
    const fs::path target = dir / "Restored";
    test::put(target / "Letters", "a file where a folder goes");

    const Backup::Report report = Backup::restore(file, std::nullopt, Backup::NewFolder{target}, [](auto&) {});
    EXPECT_EQ(readFile(target / "Notes/b.txt"), "b\n");
    EXPECT_TRUE(fs::is_regular_file(target / "Zelt/Data/health.sqlite"));
    EXPECT_EQ(report.notRestored,
              (std::vector<Backup::NotRestored>{{"Letters/a.txt", false, "something else is already where its folder goes"}}));
    EXPECT_EQ(report.databaseAction, "restored with the files");
}
