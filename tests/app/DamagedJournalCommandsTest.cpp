// The unattended commands on a library whose database a writer killed in a transaction left with
// a journal, run as a script runs them (`env -i` with only HOME, PATH and Zelt_ROOT).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/ProgramEnvironment.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// A journal whose body a failing disk damaged would, played back, damage the database deep in
// the file while its schema still reads. Neither command plays it back nor deletes it: the
// backup holds the database and the journal as they are, counted incomplete (3); the summary
// is refused in words (1), and a second run says the same.
TEST(DamagedJournalCommands, NeitherCommandPlaysADamagedJournalBackIntoTheDatabase) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    for (const CommandOnDamage& command : commandsOnDamage()) {
        SCOPED_TRACE(command.name);
        zelt::test::TempDir dir;
        const fs::path root = copyOfTheSampleLibrary(dir, "library");
        zelt::test::leftByACrashWithADamagedJournal(root);
        const auto before = databaseWithItsCompanions(root);
        ASSERT_NO_FATAL_FAILURE(runTwiceOnDamage(dir, root, command, journalDamage(), before));
    }
#endif
}

// A journal a writer killed at its commit's end left over the longer one of a writer killed
// before it (SQLite reuses the file without cutting it) is one SQLite plays back soundly: both
// commands play it back, as an open of Zelt's does, and end with 0; the library holds all its
// Apple Health samples and its documents' titles as they were before either write.
TEST(DamagedJournalCommands, AJournalACrashLeftOverAnEarlierOnesIsPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    for (const CommandOnDamage& command : commandsOnDamage()) {
        SCOPED_TRACE(command.name);
        zelt::test::TempDir dir;
        const fs::path root = copyOfTheSampleLibrary(dir, "library");
        const fs::path database = zelt::LibraryPaths(root).databasePath();
        const auto titles = [&] {
            zelt::Database db(database, true);
            return db.query("SELECT title FROM documents ORDER BY id", {});
        };
        const auto rowsBefore = titles();
        const std::int64_t samples = zelt::Database(database, true).scalar("SELECT COUNT(*) FROM health_samples", {});
        zelt::test::leftByACrashAtItsCommitsEnd(root);
        ASSERT_TRUE(fs::exists(database.string() + "-journal"));

        const fs::path out = dir / "out" / command.file;
        fs::create_directories(out.parent_path());
        QStringList arguments;
        for (const char* argument : command.arguments) arguments << argument;
        ZeltaraProcess run(root, dir / "home");
        run.bare = true;
        ASSERT_TRUE(run.start(arguments << qtext(out)));
        const int status = run.finish(4 * zelt::test::patience);
        const std::string errors = run.errors();
        EXPECT_EQ(status, 0) << errors;
        EXPECT_TRUE(fs::exists(out));
        EXPECT_FALSE(fs::exists(database.string() + "-journal"));
        EXPECT_EQ(titles(), rowsBefore);
        EXPECT_EQ(zelt::Database(database, true).scalar("SELECT COUNT(*) FROM health_samples", {}), samples);
    }
#endif
}

// Where the journal cannot be checked before it is played back (no room for the check's copy:
// here a limit on the size of files, which the copy passes and the playback would not), the
// summary is refused in words, the database and its journal as they were.
TEST(DamagedJournalCommands, AJournalThatCannotBeCheckedIsNotPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const fs::path root = copyOfTheSampleLibrary(dir, "library");
    const auto sizeBefore = static_cast<rlim_t>(fs::file_size(zelt::LibraryPaths(root).databasePath()));
    zelt::test::leftByACrash(root);
    const auto before = databaseWithItsCompanions(root);

    ZeltaraProcess run(root, dir / "home");
    run.program.setChildProcessModifier([sizeBefore] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{sizeBefore, sizeBefore};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    run.bare = true;
    ASSERT_TRUE(run.start({"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}));
    const int status = run.finish(4 * zelt::test::patience);
    const std::string errors = run.errors();
    EXPECT_EQ(status, 1) << errors;
    for (const std::string& said : std::vector<std::string>{
             "A program that stopped while writing to the library's database left changes to play back into it, which "
          "Zelt checks on a copy first. ",
          " in the folder " + zelt::LibraryPaths(root).dataDir().string(), "The database was left as it was."})
        EXPECT_NE(errors.find(said), std::string::npos) << said << "\n" << errors;
    EXPECT_EQ(databaseWithItsCompanions(root), before);
    EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
#endif
}

}  // namespace
}  // namespace zeltara::test
