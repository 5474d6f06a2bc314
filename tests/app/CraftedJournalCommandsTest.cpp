// The unattended commands on a library whose database has beside it a journal or write-ahead log
// that no Zelt wrote, run as a script runs them (`env -i` with only HOME, PATH and Zelt_ROOT):
// a journal that names a file to delete (beside a database SQLite reads, or one whose header it
// cannot read), one cut short, one whose mark was changed or whose first sector was zeroed, one
// that would make the database longer than anything accounts for, one beside a database cut to
// no bytes, one whose mark was changed beside the target of the link the database is reached
// through, and the log of another database.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

struct CraftedCase {
    const char* name;
    // Leaves the copy of the sample library at `root` so; `outside` is a file of the user's that
    // lies outside the library.
    std::function<void(const fs::path& root, const fs::path& outside)> make;
    const DamageWords& words;
};

std::vector<CraftedCase> craftedCases() {
    return {
        {"a journal that names a file outside the library as its super-journal",
         [](const fs::path& root, const fs::path& outside) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalNamesASuperJournal(root, outside);
         },
         journalDamage()},
        {"a journal cut to half its size",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalCutInHalf(root);
         },
         journalDamage()},
        {"a journal whose mark was changed",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalMarkChanged(root);
         },
         journalDamage()},
        {"a journal whose first sector was zeroed",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalFirstSectorZeroed(root);
         },
         journalDamage()},
        {"a journal that names a file outside the library, beside a database whose first byte is damaged",
         [](const fs::path& root, const fs::path& outside) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalNamesASuperJournal(root, outside);
             zelt::test::databaseFirstByteDamaged(root);
         },
         journalDamage()},
        {"a journal that would make the database 256 MiB longer than it and the journal's pages account for",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalGrowsTheDatabase(root, 65536);
         },
         journalDamage()},
        {"a journal beside the database cut to no bytes",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::databaseEmptied(root);
         },
         journalDamage()},
        {"a journal whose mark was changed, beside the target of the symbolic link the database is reached through",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalMarkChanged(root);
             zelt::test::reachedThroughALink(root);
         },
         journalDamage()},
        {"the write-ahead log of another database",
         [](const fs::path& root, const fs::path&) { zelt::test::logOfAnotherDatabase(root); }, logDamage()},
    };
}

// Neither command plays such a journal back, reads such a log with the database, or deletes
// anything: the backup holds the database and what lies beside it as they are, counted
// incomplete (3); the summary is refused in words that name what is damaged (1), and a second
// run says the same. The file of the user's that a journal names outside the library is still
// there.
TEST(CraftedJournalCommands, NeitherCommandPlaysBackOrDeletesWhatNoZeltWrote) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    for (const CraftedCase& c : craftedCases()) {
        for (const CommandOnDamage& command : commandsOnDamage()) {
            SCOPED_TRACE(std::string(c.name) + ", " + command.name);
            zelt::test::TempDir dir;
            const fs::path root = copyOfTheSampleLibrary(dir, "library");
            const fs::path outside = zelt::test::aFileOfTheUsers(dir.path());
            c.make(root, outside);
            const auto before = databaseWithItsCompanions(root);
            ASSERT_EQ(before.size(), 2U);
            ASSERT_NO_FATAL_FAILURE(runTwiceOnDamage(dir, root, command, c.words, before, [&] {
                EXPECT_EQ(zelt::readFile(outside), zelt::test::usersOwnBytes);
            }));
        }
    }
#endif
}

// A backup holding such a journal beside its database (here one made of a library a writer left
// so) is restored into a new folder as it is; the summary run on the restored library then
// refuses it in the journal's words, and the file the journal names is still there.
TEST(CraftedJournalCommands, ACraftedBackupRestoredThenOpenedPlaysNothingBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const fs::path root = copyOfTheSampleLibrary(dir, "library");
    const fs::path outside = zelt::test::aFileOfTheUsers(dir.path());
    zelt::test::leftByACrashRetitling(root);
    zelt::test::journalNamesASuperJournal(root, outside);
    const fs::path backup = dir / "crafted.zeltbackup";
    zelt::Backup::createWithDamagedDatabase(zelt::LibraryPaths(root), backup, {}, [](auto&) {});
    const fs::path restored = dir / "restored" / "Medical";
    zelt::Backup::restore(backup, std::nullopt, zelt::Backup::NewFolder{restored}, [](auto&) {});
    const auto before = databaseWithItsCompanions(restored);
    ASSERT_EQ(before, databaseWithItsCompanions(root));

    ZeltaraProcess run(restored, dir / "home");
    run.bare = true;
    ASSERT_TRUE(run.start({"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}));
    const int status = run.finish(4 * zelt::test::patience);
    const std::string errors = run.errors();
    EXPECT_EQ(status, 1) << errors;
    EXPECT_NE(errors.find("Visit summary export failed: Could not open the library: " + journalDamage().summary),
              std::string::npos)
        << errors;
    EXPECT_EQ(databaseWithItsCompanions(restored), before);
    EXPECT_EQ(zelt::readFile(outside), zelt::test::usersOwnBytes);
    EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
#endif
}

}  // namespace
}  // namespace zeltara::test
