// A backup that holds, beside its database, a journal that names a file of the user's outside
// the library as its super-journal (a backup of such a library, or one made by hand): restored
// and opened, or merged into a library ("Add what's missing"), nothing of the journal is played
// back and the file it names is never deleted.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// A file of the user's outside the library, and the backup at `dir` / "crafted.zeltbackup" of a
// copy of the sample library whose database a writer killed in a transaction left with a
// journal naming that file.
struct Crafted {
    fs::path outside;
    fs::path backup;
};

Crafted craftedBackup(const test::TempDir& dir) {
    Crafted crafted{test::aFileOfTheUsers(dir.path()), dir / "crafted.zeltbackup"};
#ifdef ZELT_SAMPLE_LIBRARY
    const fs::path root = dir / "crafted" / "Medical";
    fs::create_directories(root.parent_path());
    fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
    test::leftByACrashRetitling(root);
    test::journalNamesASuperJournal(root, crafted.outside);
    EXPECT_TRUE(
        Backup::createWithDamagedDatabase(LibraryPaths(root), crafted.backup, {}, [](auto&) {}).damagedDatabase);
#endif
    return crafted;
}

}  // namespace

// Restored into a new folder, the database and its journal are placed as the backup holds them;
// the first open of the restored library finds the journal damaged and refuses the database,
// the two files as they were and the named file still there.
TEST(BackupCraftedJournal, RestoredThenOpenedTheJournalIsNotPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    test::TempDir dir;
    const Crafted crafted = craftedBackup(dir);

    const LibraryPaths restored(dir / "restored");
    Backup::restore(crafted.backup, std::nullopt, Backup::NewFolder{restored.root()}, [](auto&) {});
    const std::string journal = restored.databasePath().string() + "-journal";
    ASSERT_TRUE(fs::exists(journal));
    const std::string database = test::fileDigest(restored.databasePath());
    const std::string journalBytes = test::fileDigest(journal);

    try {
        Library library(restored, false);
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& failure) {
        EXPECT_EQ(failure.inWords(), DatabaseError::companionDamaged(DatabaseError::Companion::journal, "").inWords())
            << failure.what();
    }
    EXPECT_EQ(readFile(crafted.outside), test::usersOwnBytes);
    EXPECT_EQ(test::fileDigest(restored.databasePath()), database);
    EXPECT_EQ(test::fileDigest(journal), journalBytes);
#endif
}

// Merged into a library, the backup's files are placed, and its database, which the merge would
// attach and so play its journal back into, is not read: the report says so, and the named file
// is still there.
TEST(BackupCraftedJournal, MergedTheBackupsJournalIsNotPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    test::TempDir dir;
    const Crafted crafted = craftedBackup(dir);

    test::TestLibrary target;
    const Backup::Report report =
        Backup::restore(crafted.backup, std::nullopt, Backup::MergeInto{&target.library()}, [](auto&) {});
    EXPECT_EQ(readFile(crafted.outside), test::usersOwnBytes);
    EXPECT_NE(report.databaseAction.find("the backup's own database could not be read, as it is damaged"),
              std::string::npos)
        << report.databaseAction;
    EXPECT_TRUE(fs::exists(target.root() / "Labs"));
#endif
}
