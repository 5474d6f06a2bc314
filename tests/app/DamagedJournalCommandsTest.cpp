// The unattended commands on a library whose database a writer killed in a transaction left with
// a journal, run as a script runs them (`env -i` with only HOME, PATH and Zelt_ROOT).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ProgramEnvironment.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// What the database file and its journal hold, by suffix.
std::map<std::string, std::string> databaseAndJournal(const fs::path& root) {
    const fs::path database = zelt::LibraryPaths(root).databasePath();
    return {{"", zelt::test::fileDigest(database)}, {"-journal", zelt::test::fileDigest(database.string() + "-journal")}};
}

// A journal whose body a failing disk damaged would, played back, damage the database deep in
// the file while its schema still reads. Neither command plays it back nor deletes it: the
// backup holds the database and the journal as they are, counted incomplete (3); the summary
// is refused in words (1), and a second run says the same.
TEST(DamagedJournalCommands, NeitherCommandPlaysADamagedJournalBackIntoTheDatabase) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    struct Case {
        const char* name;
        std::vector<const char*> arguments;  // the file to write follows
        const char* file;
        int status;
        std::string said;
    };
    const std::vector<Case> cases{
        {"-backUpTo", {"-backUpTo"}, "Zelt.zeltbackup", 3,
         "The backup was made, but is incomplete. " + std::string(zelt::Backup::damagedDatabaseNote)},
        {"-exportSummary", {"-now", "2026-11-20", "-exportSummary"}, "Summary.pdf", 1,
         "Visit summary export failed: Could not open the library: The journal beside the library's database is "
         "damaged; it was not played back, and both were left as they are."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir dir;
        const fs::path root = copyOfTheSampleLibrary(dir, "library");
        zelt::test::leftByACrashWithADamagedJournal(root);
        const auto before = databaseAndJournal(root);
        const fs::path out = dir / "out" / c.file;
        fs::create_directories(out.parent_path());
        QStringList arguments;
        for (const char* argument : c.arguments) arguments << argument;
        arguments << qtext(out);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE("run " + std::to_string(attempt));
            ZeltaraProcess run(root, dir / "home");
            run.bare = true;
            ASSERT_TRUE(run.start(arguments));
            const int status = run.finish(4 * zelt::test::patience);
            const std::string errors = run.errors();
            EXPECT_EQ(status, c.status) << errors;
            EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
            EXPECT_EQ(databaseAndJournal(root), before);
        }
        if (c.status != 3) {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        const auto held = zelt::Backup::withMounted(out, std::nullopt, [](const fs::path& backup) {
            return databaseAndJournal(backup / "Medical");
        });
        EXPECT_EQ(held, before);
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
    const auto before = databaseAndJournal(root);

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
    EXPECT_EQ(databaseAndJournal(root), before);
    EXPECT_FALSE(fs::exists(dir / "Summary.pdf"));
#endif
}

}  // namespace
}  // namespace zeltara::test
