#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/UncheckedDatabaseError.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// What every file of the data folder holds, by name: what a check must leave as it was (a
// shared-memory file it made would show here too).
std::map<std::string, std::string> dataBytes(const LibraryPaths& paths) { return test::folderDigests(paths.dataDir()); }

std::vector<std::string> checkCopies(const LibraryPaths& paths) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(paths.dataDir()))
        if (entry.path().filename().string().starts_with(".zelt-check-")) names.push_back(entry.path().filename());
    return names;
}

// A writing open refuses the database as damaged, and its files stay as they were.
void refusedAsDamaged(const LibraryPaths& paths) {
    const std::map<std::string, std::string> before = dataBytes(paths);
    try {
        Library library(paths, false);
        ADD_FAILURE() << "the damaged database was opened";
    } catch (const DatabaseError& failure) {
        EXPECT_TRUE(failure.damaged()) << failure.what();
    }
    EXPECT_EQ(dataBytes(paths), before);
    EXPECT_EQ(checkCopies(paths), std::vector<std::string>{});
}

// A library indexed once, with one document.
LibraryPaths indexedLibrary(const test::TempDir& dir) {
    const LibraryPaths paths(dir / "Medical");
    test::put(paths.root() / "report.txt", "a report");
    Library(paths, false).scan();
    return paths;
}

// The database in write-ahead-log mode, as a writer killed with `write` still in its log leaves
// it: the database as it was, the log, and (where `sharedMemory`) the log's index.
void leftInTheLog(const LibraryPaths& paths, const std::string& write, bool sharedMemory) {
    const fs::path database = paths.databasePath();
    const fs::path aside = paths.root().parent_path() / "left by a kill";
    fs::create_directories(aside);
    std::vector<std::string> left{"", "-wal"};
    if (sharedMemory) left.push_back("-shm");
    {
        Database writer(database, false);
        writer.execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        writer.execute(write);
        for (const std::string& suffix : left) fs::copy_file(database.string() + suffix, aside / ("health.sqlite" + suffix));
    }
    // Closed, the writer played its log into the database and deleted it.
    for (const std::string& suffix : left)
        fs::copy_file(aside / ("health.sqlite" + suffix), database.string() + suffix, fs::copy_options::overwrite_existing);
    fs::remove_all(aside);
}

const char* const healthTypeInTheLog =
    "INSERT INTO health_types(type, name) VALUES ('HKQuantityTypeIdentifierStepCount', 'Steps');";
// A schema that no longer parses, written through SQLite itself: the log's checksums hold.
const char* const schemaDamagedInTheLog =
    "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE health_types (' WHERE name = "
    "'health_types'; PRAGMA writable_schema = OFF;";

}  // namespace

// A write-ahead log beside the database is read with it, as Zelt's open reads it: a change held
// only in the log counts, and so does damage held only there. Whatever the finding, the check
// changes none of the files (no shared-memory file made or written, the log not played back);
// a writing open then opens the sound one with what its log holds and refuses the damaged one,
// its files as they were.
TEST(DatabaseCheck, AWriteAheadLogIsReadWithTheDatabaseAndLeftAsItIs) {
    struct Case {
        const char* name;
        const char* write;
        bool sharedMemory;
        DatabaseCheck::Finding finding;
    };
    const std::vector<Case> cases{
        {"sound, with its shared memory", healthTypeInTheLog, true, DatabaseCheck::Finding::sound},
        {"sound, the log alone", healthTypeInTheLog, false, DatabaseCheck::Finding::sound},
        {"damaged in the log, with its shared memory", schemaDamagedInTheLog, true, DatabaseCheck::Finding::damaged},
        {"damaged in the log, the log alone", schemaDamagedInTheLog, false, DatabaseCheck::Finding::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const LibraryPaths paths = indexedLibrary(dir);
        leftInTheLog(paths, c.write, c.sharedMemory);
        const std::map<std::string, std::string> before = dataBytes(paths);

        const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, c.finding) << (check.failure ? check.failure->what() : "");
        EXPECT_EQ(dataBytes(paths), before);
        EXPECT_EQ(checkCopies(paths), std::vector<std::string>{});

        if (c.finding == DatabaseCheck::Finding::sound) {
            Library library(paths, false);
            EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM health_types", {}), 1);
            continue;
        }
        refusedAsDamaged(paths);
    }
}

// A journal whose body a failing disk damaged plays back into a database whose schema still
// reads: the check reads every page of the copy it played it into, finds the damage, and the
// writing open refuses the database before SQLite plays the journal into the file and deletes
// it. The database and its journal stay byte for byte as they were.
TEST(DatabaseCheck, AJournalThatWouldDamageTheDatabaseIsFoundBeforeItIsPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    test::TempDir dir;
    const LibraryPaths paths(dir / "Medical");
    fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
    test::leftByACrashWithADamagedJournal(paths.root());
    const std::map<std::string, std::string> before = dataBytes(paths);
    ASSERT_TRUE(before.contains("health.sqlite-journal"));
    {
        // What the case is made of: played back by SQLite alone, its schema reads.
        const fs::path played = dir / "played";
        fs::create_directories(played);
        for (const char* suffix : {"", "-journal"})
            fs::copy_file(paths.databasePath().string() + suffix, played / (std::string("health.sqlite") + suffix));
        Database db(played / "health.sqlite", false);
        ASSERT_GT(db.scalar("SELECT COUNT(*) FROM sqlite_master", {}), 0);
    }

    refusedAsDamaged(paths);
#endif
}

// Where the copy a journal is checked on cannot be made (no room for it: here a limit on the size
// of files, which the copy passes and SQLite's playback would not), the writing open refuses
// with why, rather than play the journal back unchecked; the files stay as they were.
TEST(DatabaseCheck, AJournalThatCannotBeCheckedIsNotPlayedBack) {
    test::TempDir dir;
    const LibraryPaths paths = indexedLibrary(dir);
    const auto sizeBefore = static_cast<rlim_t>(fs::file_size(paths.databasePath()));
    test::leftByACrash(paths.root());
    ASSERT_GT(static_cast<rlim_t>(fs::file_size(paths.databasePath())), sizeBefore);
    const std::map<std::string, std::string> before = dataBytes(paths);

    // The child ends by SIGUSR1 where the open refused so, in our words.
    const int ended = test::signalEndingChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{sizeBefore, sizeBefore};
        ::setrlimit(RLIMIT_FSIZE, &size);
        try {
            Library library(paths, false);
        } catch (const UncheckedDatabaseError& refused) {
            const std::string said = refused.what();
            if (said.starts_with("A program that stopped while writing to the library's database left changes to "
                                 "play back into it, which Zelt checks on a copy first. ") &&
                said.find(" in the folder " + paths.dataDir().string()) != std::string::npos)
                ::raise(SIGUSR1);
        }
    });
    EXPECT_EQ(ended, SIGUSR1);
    EXPECT_EQ(dataBytes(paths), before);
    EXPECT_EQ(checkCopies(paths), std::vector<std::string>{});
}
