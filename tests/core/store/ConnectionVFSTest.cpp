// Which files SQLite may delete through a connection of Zelt's: the journal, write-ahead log and
// shared-memory files of the databases that connection opened, and no other. A journal is handed
// straight to a connection here, past Zelt's own reading of journals, and what the connection
// does is set beside what SQLite does on its own with the same files.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/store/ConnectionVFS.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

fs::path journalOf(const fs::path& database) { return database.string() + "-journal"; }

// The database and its journal copied into `folder`, as another run would meet them.
fs::path copiedInto(const fs::path& database, const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path copy = folder / database.filename();
    fs::copy_file(database, copy);
    fs::copy_file(journalOf(database), journalOf(copy));
    return copy;
}

// SQLite's own reading, on its default VFS, of `database`, or of `attached` attached to it: what
// it plays back and deletes.
int readBySQLite(const fs::path& database, const std::optional<fs::path>& attached) {
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string read =
        attached ? "ATTACH DATABASE '" + attached->string() + "' AS other; SELECT COUNT(*) FROM other.sqlite_master;"
                 : "SELECT COUNT(*) FROM sqlite_master;";
    if (result == SQLITE_OK) result = sqlite3_exec(db, read.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}

// The same through a connection of Zelt's.
void readByZelt(const fs::path& database, const std::optional<fs::path>& attached) {
    Database db(database, false);
    if (!attached) {
        db.scalar("SELECT COUNT(*) FROM sqlite_master", {});
        return;
    }
    db.run("ATTACH DATABASE ? AS other", {attached->string()});
    db.scalar("SELECT COUNT(*) FROM other.sqlite_master", {});
}

std::optional<DatabaseError> failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DatabaseError& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace

// A journal that names a file as its super-journal, which SQLite deletes once it has played the
// journal back: the connection plays nothing back and deletes nothing, and tells the journal as
// damaged, database and journal kept as they were, whether the file is the user's, the journal
// of a database another connection is writing or a file of the connection's own (its log, the
// journal itself), and for an attached database too. A
// crash's journal that names none is played back as SQLite plays it back, and deleted. Where the
// database's first byte is damaged, the check of the library, which reads the journal itself
// first, keeps the file too. And the connection's own journal goes at each commit, its log and
// shared memory at its close.
TEST(ConnectionVFS, SQLiteDeletesOnlyTheJournalsLogsAndSharedMemoryOfTheDatabasesItOpened) {
    struct Made {
        fs::path database;
        std::optional<fs::path> named;  // the file its journal names
        std::shared_ptr<Database> writer;
    };
    struct Case {
        const char* name;
        std::function<Made(const fs::path& dir)> make;
        bool attached;
    };
    const auto namingAFileOfTheUsers = [](const fs::path& dir) {
        const fs::path database = test::aSmallDatabaseLeftByACrash(dir / "library");
        const fs::path named = test::aFileOfTheUsers(dir);
        test::journalNamesASuperJournal(dir / "library", named);
        return Made{database, named, nullptr};
    };
    const std::vector<Case> cases{
        {"its journal names a file of the user's elsewhere", namingAFileOfTheUsers, false},
        {"its journal names the journal of a database another connection is writing",
         [](const fs::path& dir) {
             const fs::path database = test::aSmallDatabaseLeftByACrash(dir / "library");
             auto writer = std::make_shared<Database>(dir / "other.sqlite", false);
             writer->execute("CREATE TABLE notes (b); BEGIN IMMEDIATE; INSERT INTO notes VALUES (randomblob(100));");
             test::journalNamesASuperJournal(dir / "library", journalOf(dir / "other.sqlite"));
             return Made{database, journalOf(dir / "other.sqlite"), writer};
         },
         false},
        {"its journal names the database's own write-ahead log (one that, read as a super-journal, lists the "
         "database)",
         [](const fs::path& dir) {
             const fs::path database = test::aSmallDatabaseLeftByACrash(dir / "library");
             const fs::path log = database.string() + "-wal";
             writeFileAtomically(log, database.string() + std::string(1, '\0'));
             test::journalNamesASuperJournal(dir / "library", log);
             return Made{database, log, nullptr};
         },
         false},
        {"its journal names itself",
         [](const fs::path& dir) {
             const fs::path database = test::aSmallDatabaseLeftByACrash(dir / "library");
             test::journalNamesASuperJournal(dir / "library", journalOf(database));
             return Made{database, journalOf(database), nullptr};
         },
         false},
        {"the journal of a database it attached names a file of the user's", namingAFileOfTheUsers, true},
        {"a crash's journal",
         [](const fs::path& dir) {
             return Made{test::aSmallDatabaseLeftByACrash(dir / "library"), {}, nullptr};
         },
         false},
        {"the crash's journal of a database it attached",
         [](const fs::path& dir) {
             return Made{test::aSmallDatabaseLeftByACrash(dir / "library"), {}, nullptr};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        const Made made = c.make(dir.path());
        const fs::path theirs = copiedInto(made.database, dir / "sqlite");
        const fs::path main = dir / "main.sqlite";
        const fs::path sqlitesMain = dir / "sqlite" / "main.sqlite";
        const std::optional<fs::path> attached = c.attached ? std::optional(made.database) : std::nullopt;
        const std::optional<fs::path> attachedBySQLite = c.attached ? std::optional(theirs) : std::nullopt;
        const std::string database = test::fileDigest(made.database);
        const std::string journal = test::fileDigest(journalOf(made.database));
        const std::string named = made.named ? test::fileDigest(*made.named) : "";

        const std::optional<DatabaseError> failure =
            failureOf([&] { readByZelt(c.attached ? main : made.database, attached); });
        if (made.named) {
            ASSERT_TRUE(failure);
            EXPECT_TRUE(failure->damaged()) << failure->what();
            EXPECT_EQ(failure->inWords(),
                      DatabaseError::companionDamaged(DatabaseError::Companion::journal, "").inWords());
            EXPECT_EQ(test::fileDigest(*made.named), named);
            EXPECT_EQ(test::fileDigest(made.database), database);
            EXPECT_EQ(test::fileDigest(journalOf(made.database)), journal);
            // SQLite on its own plays the same files back and deletes the file named.
            EXPECT_EQ(readBySQLite(c.attached ? sqlitesMain : theirs, attachedBySQLite), SQLITE_OK);
            EXPECT_FALSE(fs::exists(*made.named));
        } else {
            EXPECT_FALSE(failure) << failure->what();
            EXPECT_EQ(readBySQLite(c.attached ? sqlitesMain : theirs, attachedBySQLite), SQLITE_OK);
            EXPECT_FALSE(fs::exists(journalOf(made.database)));
            EXPECT_FALSE(fs::exists(journalOf(theirs)));
            EXPECT_EQ(test::fileDigest(made.database), test::fileDigest(theirs));
            EXPECT_EQ(Database(made.database, true).query("PRAGMA quick_check", {}).front().string("quick_check"),
                      "ok");
        }
    }

    {
        SCOPED_TRACE("a journal naming a file of the user's, beside a database whose first byte is damaged");
        const test::TempDir dir;
        const LibraryPaths paths(dir / "library");
        const Made made = namingAFileOfTheUsers(dir.path());
        std::string bytes = readFile(made.database).value_or("");
        bytes[0] = static_cast<char>(0xA6);
        writeFileAtomically(made.database, bytes);
        const auto before = test::folderDigests(paths.dataDir());
        const DatabaseCheck::Result check = DatabaseCheck::of(made.database, DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, DatabaseCheck::Finding::damaged);
        if (check.failure) {
            EXPECT_EQ(check.failure->damagedCompanion(), DatabaseError::Companion::journal);
        }
        EXPECT_EQ(readFile(*made.named), test::usersOwnBytes);
        EXPECT_EQ(test::folderDigests(paths.dataDir()), before);
    }

    {
        SCOPED_TRACE("the connection's own journal, log and shared memory");
        const test::TempDir dir;
        Database db(dir / "own.sqlite", false);
        db.execute("CREATE TABLE notes (b);");
        for (int i = 0; i < 20; ++i) {
            db.transaction([&] { db.run("INSERT INTO notes VALUES (randomblob(5000))", {}); });
            EXPECT_FALSE(fs::exists(journalOf(dir / "own.sqlite")));
        }
        {
            Database logged(dir / "logged.sqlite", false);
            logged.execute("PRAGMA journal_mode = WAL; CREATE TABLE notes (b); INSERT INTO notes VALUES (1);");
            EXPECT_TRUE(fs::exists(dir / "logged.sqlite-wal"));
        }
        EXPECT_FALSE(fs::exists(dir / "logged.sqlite-wal"));
        EXPECT_FALSE(fs::exists(dir / "logged.sqlite-shm"));
    }
}

// The VFS itself, asked to delete: a file of none of the connection's databases is refused with
// SQLite's own code for a failed delete and stays; the journal of its database goes.
TEST(ConnectionVFS, TheVFSDeletesNoFileButItsDatabasesCompanions) {
    const test::TempDir dir;
    const ConnectionVFS vfs;
    sqlite3* db = nullptr;
    const fs::path database = dir / "own.sqlite";
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.name()),
              SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t (x);", nullptr, nullptr, nullptr);
    sqlite3_vfs* const shim = sqlite3_vfs_find(vfs.name());
    ASSERT_NE(shim, nullptr);

    const fs::path outside = test::aFileOfTheUsers(dir.path());
    writeFileAtomically(dir / "own.sqlite-journal.bak", "kept");
    writeFileAtomically(dir / "other.sqlite-journal", "kept");
    for (const fs::path& other : {outside, database, dir / "own.sqlite-journal.bak", dir / "other.sqlite-journal"}) {
        SCOPED_TRACE(other.string());
        EXPECT_EQ(shim->xDelete(shim, other.c_str(), 0), SQLITE_IOERR_DELETE);
        EXPECT_TRUE(fs::exists(other));
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const fs::path companion = database.string() + suffix;
        writeFileAtomically(companion, "gone");
        EXPECT_EQ(shim->xDelete(shim, companion.c_str(), 0), SQLITE_OK) << suffix;
        EXPECT_FALSE(fs::exists(companion)) << suffix;
    }
    sqlite3_close(db);
}
