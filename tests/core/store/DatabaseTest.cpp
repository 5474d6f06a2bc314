/*
 * Checks Database against real SQLite files: how a connection opens, binds arguments and reads
 * cells, how a transaction undoes its work, and what DatabaseError reports on failure. Tests make
 * their own temporary directories, directly or through the fixture, so no database passes from one
 * to another. Expected failures go through thrownBy, which hands the error back so that its kind,
 * text and plain wording can be compared. Where files are copied, overwritten or removed around an
 * open connection, the order of those steps is what produces the state under test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/support/TempDir.hpp"

using zelt::Database;
using zelt::DatabaseError;
using zelt::Row;
using zelt::SQLArgument;
using zelt::SQLValue;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // Must stay declared before db: members are built in this order and destroyed in reverse, so
    // the connection is opened inside an existing directory and closed before that directory
    // object goes.
    zelt::test::TempDir dir;
    Database db{dir / "test.sqlite", false};

    // The argument is pasted into the SQL unquoted, so it may carry a condition too, as in
    // count("t WHERE b IS NULL").
    std::int64_t count(const char* table) { return db.scalar(std::string("SELECT COUNT(*) FROM ") + table, {}); }
};

// Runs f and returns the DatabaseError it throws. If nothing is thrown, the test is marked failed
// and a placeholder error is returned so the caller can carry on; an exception of another type
// passes straight through.
template <typename F>
DatabaseError thrownBy(F&& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e;
    }
    ADD_FAILURE() << "no DatabaseError";
    return DatabaseError::open("none");
}

}  // namespace

TEST(DatabaseOpen, ReadOnlyNeverCreatesTheFileWritableDoes) {
    zelt::test::TempDir dir;
    const auto path = dir / "health.sqlite";

    const DatabaseError error = thrownBy([&] { Database(path, true); });
    EXPECT_EQ(error.kind(), DatabaseError::Kind::open);
    EXPECT_EQ(std::string(error.what()), "SQLite open failed: unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(path));

    {
        Database writer(path, false);
        EXPECT_TRUE(std::filesystem::exists(path));
        // SQLite keeps this setting per connection and by default has it off, so reading 1 here
        // and again on the reader shows that opening turns it on in both modes.
        EXPECT_EQ(writer.scalar("PRAGMA foreign_keys", {}), 1);
        writer.execute("CREATE TABLE t (x);");
    }

    Database reader(path, true);
    EXPECT_EQ(reader.scalar("PRAGMA foreign_keys", {}), 1);
    const DatabaseError write = thrownBy([&] { reader.run("INSERT INTO t VALUES (1)", {}); });
    EXPECT_EQ(std::string(write.what()), "SQLite step failed: attempt to write a readonly database\nINSERT INTO t VALUES (1)");
}

// A writer killed mid-transaction leaves a journal that only a writing connection can roll
// back; until one has, the read-only connection says so instead of "attempt to write".
TEST(DatabaseOpen, ReadOnlyAfterAKilledWriterSaysToOpenTheLibraryForWritingOnce) {
    zelt::test::TempDir dir;
    std::filesystem::create_directories(dir / "killed");
    {
        Database writer(dir / "health.sqlite", false);
        writer.execute("CREATE TABLE t (x); INSERT INTO t VALUES (1); CREATE TABLE big (b);");
        // A transaction larger than the page cache spills into the database file, which makes
        // its journal one that must be played back.
        writer.execute("PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE t SET x = 2;");
        // About 400 KB of random blobs against a cache of two pages: the pages cannot all wait in
        // memory for the commit.
        for (int i = 0; i < 100; ++i) writer.run("INSERT INTO big VALUES (randomblob(4000))", {});
        // What a killed writer leaves behind: the database, its journal and no lock.
        std::filesystem::copy_file(dir / "health.sqlite", dir / "killed/health.sqlite");
        // Both copies have to be taken while the transaction is still open, because the ROLLBACK
        // below ends it and removes the journal.
        std::filesystem::copy_file(dir / "health.sqlite-journal", dir / "killed/health.sqlite-journal");
        writer.execute("ROLLBACK;");
    }
    const auto path = dir / "killed/health.sqlite";
    Database reader(path, true);
    // Opening the reader succeeded; the leftover journal only matters at the first read, which is
    // why the query is what throws.
    const DatabaseError error = thrownBy([&] { reader.query("SELECT x FROM t", {}); });
    EXPECT_NE(std::string(error.what()).find("open the library for writing once"), std::string::npos) << error.what();

    { Database writer(path, false); EXPECT_EQ(writer.scalar("SELECT x FROM t", {}), 1); }
    // The reader opened before the recovery works without being reopened. It sees 1, the value
    // before the interrupted UPDATE set it to 2.
    EXPECT_EQ(reader.scalar("SELECT x FROM t", {}), 1);
}

TEST_F(DatabaseTest, ExecuteRunsTheWholeScriptRunAndQueryOnlyTheFirstStatement) {
    db.execute("CREATE TABLE t (x); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);");
    EXPECT_EQ(count("t"), 2);

    // The text after the first semicolon is dropped without an error: 3 is inserted, 4 is not, and
    // the count goes from 2 to 3.
    db.run("INSERT INTO t VALUES (3); INSERT INTO t VALUES (4);", {});
    EXPECT_EQ(count("t"), 3);

    const auto rows = db.query("SELECT x FROM t WHERE x = 3; INSERT INTO t VALUES (5);", {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("x"), 3);
    EXPECT_EQ(count("t"), 3);

    EXPECT_TRUE(db.query("SELECT x FROM t WHERE x > 100", {}).empty());
}

TEST_F(DatabaseTest, AccessorsConvertEachCellKind) {
    const double inf = std::numeric_limits<double>::infinity();
    using S = std::optional<std::string>;
    using I = std::optional<std::int64_t>;
    using D = std::optional<double>;
    // Each row gives the bound argument and what the three accessors must return for it. Text
    // becomes an integer only when all of it is a signed whole number in range, so "7.0" has a
    // real reading but no integer one. Reals are cut toward zero, 3.9 to 3 and -3.9 to -3, and
    // have no integer reading outside the 64-bit range: 9223372036854775808 is one past the
    // largest value, and -9.3e18 lies below the smallest.
    const struct {
        SQLArgument argument;
        S string;
        I integer;
        D real;
    } cases[] = {
        {"+7", "+7", 7, 7.0},
        {"-12", "-12", -12, -12.0},
        {" 7", " 7", {}, {}},
        {"7.0", "7.0", {}, 7.0},
        {"", "", {}, {}},
        {"-", "-", {}, {}},
        {"9223372036854775808", "9223372036854775808", {}, 9223372036854775808.0},
        {"2.5", "2.5", {}, 2.5},
        {"abc", "abc", {}, {}},
        {3.9, "3.9", 3, 3.9},
        {-3.9, "-3.9", -3, -3.9},
        {7.0, "7.0", 7, 7.0},
        {1e300, "1e+300", {}, 1e300},
        {-9.3e18, "-9.3e+18", {}, -9.3e18},
        {inf, "inf", {}, inf},
        {42, "42", 42, 42.0},
        {-5, "-5", -5, -5.0},
        {std::nullopt, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // A bare parameter has no column affinity, so the cell comes back with the storage type it
        // was bound with and the accessors do the converting.
        const auto rows = db.query("SELECT ? AS v", {c.argument});
        ASSERT_EQ(rows.size(), 1u);
        const std::string label = c.string.value_or("NULL");
        EXPECT_EQ(rows[0].string("v"), c.string) << label;
        EXPECT_EQ(rows[0].integer("v"), c.integer) << label;
        EXPECT_EQ(rows[0].real("v"), c.real) << label;
    }
}

TEST_F(DatabaseTest, ColumnsAreFoundByExactNameAndTheLastDuplicateWins) {
    const auto rows = db.query("SELECT 1 AS a, 'x' AS b, 2 AS a", {});
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows[0];
    EXPECT_EQ(row["a"], SQLValue(std::int64_t{2}));
    EXPECT_EQ(row.integer("a"), 2);
    EXPECT_EQ(row.string("b"), "x");
    // SQLite itself ignores case in column names; this lookup does not, so "A" is absent although
    // "a" exists. Asking with has() is allowed for an absent name in either build.
    for (const char* absent : {"c", "A", "B"}) EXPECT_FALSE(row.has(absent)) << absent;
}

// A column the statement does not return is a programming error: Debug builds stop at it,
// release builds read it as null.
TEST_F(DatabaseTest, UnknownColumnFailsInDebugAndReadsAsNullInRelease) {
    const auto rows = db.query("SELECT 1 AS a, 'x' AS b, 2 AS a", {});
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows[0];
    // A row with no columns at all must behave like one that merely lacks the name.
    const Row empty;
    for (const char* absent : {"c", "A", "B"}) {
#ifdef NDEBUG
        EXPECT_TRUE(row[absent].isNull()) << absent;
        EXPECT_EQ(row.string(absent), std::nullopt) << absent;
        EXPECT_EQ(row.integer(absent), std::nullopt) << absent;
        EXPECT_EQ(row.real(absent), std::nullopt) << absent;
        EXPECT_EQ(empty.string(absent), std::nullopt) << absent;
#else
        // EXPECT_DEATH runs the statement in a child process, so the assertion ends the child and
        // the loop goes on to the next name.
        EXPECT_DEATH((void)row[absent], "no column of this name") << absent;
        EXPECT_DEATH((void)row.string(absent), "no column of this name") << absent;
        EXPECT_DEATH((void)row.integer(absent), "no column of this name") << absent;
        EXPECT_DEATH((void)row.real(absent), "no column of this name") << absent;
        EXPECT_DEATH((void)empty.string(absent), "no column of this name") << absent;
#endif
    }
}

TEST_F(DatabaseTest, BindsBooleansAsIntegersAndAbsentAsNull) {
    // Columns declared without a type convert nothing on insert, so typeof shows what was really
    // bound.
    db.execute("CREATE TABLE t (a, b, c, d);");
    // A surplus argument has no effect; a missing one leaves NULL.
    db.run("INSERT INTO t VALUES (?, ?, ?, ?)", {true, false, std::nullopt});
    db.run("INSERT INTO t VALUES (?, ?, ?, ?)", {1, 2, 3, 4, 5});
    const auto rows = db.query("SELECT typeof(a) ta, a, b, typeof(c) tc, typeof(d) td FROM t ORDER BY rowid", {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].string("ta"), "integer");
    EXPECT_EQ(rows[0].integer("a"), 1);
    EXPECT_EQ(rows[0].integer("b"), 0);
    EXPECT_EQ(rows[0].string("tc"), "null");
    EXPECT_EQ(rows[0].string("td"), "null");
    EXPECT_EQ(rows[1].integer("a"), 1);
}

TEST_F(DatabaseTest, RunEachRunsOneStatementForEveryArgumentList) {
    db.execute("CREATE TABLE t (a UNIQUE, b);");
    int next = 0;
    // The callback fills the list and returns true to have it inserted, or false to stop. Here
    // next runs through 0, 1 and 2, giving (0, 'x'), (1, NULL) and (2, 'x'), and the call at 3
    // inserts nothing.
    db.runEach("INSERT INTO t VALUES (?, ?)", [&](Database::Arguments& arguments) {
        if (next == 3) return false;
        // Each list starts empty, so a shorter one leaves NULL rather than the last row's value.
        arguments = next == 1 ? Database::Arguments{next} : Database::Arguments{next, "x"};
        ++next;
        return true;
    });
    EXPECT_EQ(count("t"), 3);
    EXPECT_EQ(count("t WHERE b IS NULL"), 1);

    const DatabaseError error = thrownBy([&] {
        // This callback never asks to stop; the call ends because 0 is already in the UNIQUE
        // column, so the first insert fails.
        db.runEach("INSERT INTO t VALUES (?, ?)", [](Database::Arguments& arguments) {
            arguments = {0, "again"};
            return true;
        });
    });
    EXPECT_EQ(error.kind(), DatabaseError::Kind::step);
    // The callback offers no rows, yet the call still throws: the statement is prepared even when
    // there is nothing to insert.
    EXPECT_EQ(thrownBy([&] { db.runEach("INSERT INTO nowhere VALUES (1)", [](auto&) { return false; }); }).kind(),
              DatabaseError::Kind::prepare);
}

TEST_F(DatabaseTest, TextAndBlobCellsAreCutAtNulAndMadeValid) {
    const auto rows = db.query("SELECT x'41FF42004344' AS blob, 'žltý' AS text", {});
    ASSERT_EQ(rows.size(), 1u);
    // 41 is A, FF is not valid UTF-8 and becomes U+FFFD (EF BF BD), 42 is B, and the 00 ends the
    // text, so 43 44 are lost. The literal is split because B is a hex digit and would otherwise
    // be read as part of the escape before it.
    EXPECT_EQ(rows[0].string("blob"), "A\xEF\xBF\xBD" "B");
    EXPECT_EQ(rows[0].string("text"), "žltý");
}

TEST_F(DatabaseTest, ScalarIsTheFirstIntegerCellOrZero) {
    EXPECT_EQ(db.scalar("PRAGMA user_version", {}), 0);
    EXPECT_EQ(db.scalar("SELECT ?, 1", {41}), 41);
    // Four ways to get zero: a real, digits held as text, a NULL first cell (the 5 beside it is
    // not tried), and no row at all.
    for (const char* sql : {"SELECT 2.5", "SELECT '7'", "SELECT NULL, 5", "SELECT 1 WHERE 0"}) {
        EXPECT_EQ(db.scalar(sql, {}), 0) << sql;
    }
}

TEST_F(DatabaseTest, FailedTransactionRollsBackAndRethrowsTheBodysError) {
    db.execute("CREATE TABLE t (x UNIQUE); INSERT INTO t VALUES (1);");

    // The body's exception must come out with its own type, not wrapped in a DatabaseError, and
    // the 2 inserted before it must be gone.
    EXPECT_THROW(db.transaction([&] {
        db.run("INSERT INTO t VALUES (2)", {});
        throw std::logic_error("body failed");
    }),
                 std::logic_error);
    EXPECT_EQ(count("t"), 1);

    const DatabaseError constraint = thrownBy([&] {
        // The failing second insert takes the first down with it: 3 was accepted, but the count
        // stays 1.
        db.transaction([&] {
            db.run("INSERT INTO t VALUES (3)", {});
            db.run("INSERT INTO t VALUES (1)", {});
        });
    });
    EXPECT_EQ(std::string(constraint.what()), "SQLite step failed: UNIQUE constraint failed: t.x\nINSERT INTO t VALUES (1)");
    EXPECT_EQ(count("t"), 1);

    // Also shows that the two rollbacks left no transaction open, since a BEGIN inside one would
    // fail.
    db.transaction([&] { db.run("INSERT INTO t VALUES (?)", {4}); });
    EXPECT_EQ(count("t"), 2);
}

TEST_F(DatabaseTest, NestedTransactionFailsAtBeginWithoutUndoingTheOuterOne) {
    db.execute("CREATE TABLE t (x);");
    db.transaction([&] {
        db.run("INSERT INTO t VALUES (1)", {});
        // SQLite refuses a BEGIN inside a transaction. That failure must not trigger a rollback,
        // which would undo the outer transaction and lose row 1. The error is caught inside the
        // outer body, so the outer transaction goes on to commit both rows.
        const DatabaseError nested = thrownBy([&] { db.transaction([] {}); });
        EXPECT_EQ(nested.kind(), DatabaseError::Kind::step);
        db.run("INSERT INTO t VALUES (2)", {});
    });
    EXPECT_EQ(count("t"), 2);
}

TEST_F(DatabaseTest, TransactionKeepsOtherThreadsWaitingUntilItEnds) {
    db.execute("CREATE TABLE t (x);");
    // Declared outside the body on purpose: the destructor of a future from std::async waits for
    // its task, and inside the body it would wait for an insert that is itself waiting for this
    // transaction to end.
    std::future<void> other;
    EXPECT_THROW(db.transaction([&] {
        db.run("INSERT INTO t VALUES (1)", {});
        other = std::async(std::launch::async, [&] { db.run("INSERT INTO t VALUES (2)", {}); });
        // Without the connection lock this insert would join the open transaction at once.
        EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        throw std::runtime_error("undo");
    }),
                 std::runtime_error);
    // Waits for the insert, which can go ahead now the transaction is over, and rethrows any error
    // it met.
    other.get();
    const auto rows = db.query("SELECT x FROM t", {});
    // Only 1 was rolled back. Had the other thread's insert slipped into the transaction, 2 would
    // have been undone as well.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("x"), 2);
}

TEST_F(DatabaseTest, ErrorsCarryTheMessageAndTheFirst300CharactersOfTheStatement) {
    std::string letters;
    for (int i = 0; i < 400; ++i) letters += "ž";
    const std::string sql = "SELECT * FROM nowhere WHERE x = '" + letters + "'";
    const std::string head = "SELECT * FROM nowhere WHERE x = '";  // 33 characters
    std::string expectedStart = head;
    // The limit counts characters, not bytes: 33 from the head plus 267 of the two-byte letter
    // make 300 characters but 567 bytes. A cut by bytes would give a shorter text.
    for (std::size_t i = head.size(); i < 300; ++i) expectedStart += "ž";

    const DatabaseError prepare = thrownBy([&] { db.query(sql, {}); });
    EXPECT_EQ(prepare.kind(), DatabaseError::Kind::prepare);
    // Only the message is shortened; sql() keeps the whole statement.
    EXPECT_EQ(prepare.sql(), sql);
    EXPECT_EQ(std::string(prepare.what()), "SQLite prepare failed: no such table: nowhere\n" + expectedStart);

    const DatabaseError step = thrownBy([&] { db.execute(sql); });
    // The same missing table is reported as a step failure here, because execute does not tell
    // preparing from stepping as query does.
    EXPECT_EQ(step.kind(), DatabaseError::Kind::step);
    EXPECT_EQ(std::string(step.what()), "SQLite step failed: no such table: nowhere\n" + expectedStart);

    const DatabaseError shortStatement = thrownBy([&] { db.run("SELEC 1", {}); });
    EXPECT_EQ(shortStatement.errorDescription(), "SQLite prepare failed: near \"SELEC\": syntax error\nSELEC 1");

    // The connection stays usable after every failure.
    EXPECT_EQ(db.scalar("SELECT 1", {}), 1);
}

// What a person is told when the library's database fails: what failed, in words, never
// SQLite's message or the statement; the same from the failure's text, as the readers that
// carry on keep it. Other text is no database failure.
TEST(DatabaseErrorInWords, EachFailureSaysWhatFailed) {
    zelt::test::TempDir dir;
    {
        Database writer(dir / "health.sqlite", false);
        writer.execute("CREATE TABLE t (x);");
    }
    Database reader(dir / "health.sqlite", true);
    zelt::test::TempDir other;
    {
        std::ofstream(other / "health.sqlite", std::ios::binary) << std::string(4096, 'Z') << "not a database";
    }
    // Opening does not yet notice that the file is no database; the error comes when the case
    // below first runs a statement on it.
    Database damaged(other / "health.sqlite", true);
    // A database whose header is whole but whose table's page is not.
    zelt::test::TempDir broken;
    {
        Database writer(broken / "health.sqlite", false);
        writer.execute("PRAGMA page_size = 4096; CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);");
    }
    {
        std::fstream file(broken / "health.sqlite", std::ios::binary | std::ios::in | std::ios::out);
        // With 4096-byte pages, this offset is the start of page 2, where the only table's rows
        // are. Page 1, with the header and the schema, stays whole, so the damage shows only when
        // t is read.
        file.seekp(4096);
        file << std::string(4096, '\xff');
    }
    Database corrupt(broken / "health.sqlite", true);
    // Writers whose file was removed, and replaced by a copy, under them.
    zelt::test::TempDir removedDir;
    zelt::test::TempDir replacedDir;
    Database removed(removedDir / "health.sqlite", false);
    Database replaced(replacedDir / "health.sqlite", false);
    for (Database* writer : {&removed, &replaced}) writer->execute("CREATE TABLE t (x); CREATE VIRTUAL TABLE f USING fts5(x);");
    // The open connection keeps its handle on the removed file, so only a check against the path
    // can tell that the database is gone.
    std::filesystem::remove(removedDir / "health.sqlite");
    std::filesystem::copy_file(replacedDir / "health.sqlite", replacedDir / "copy.sqlite");
    // The copy has the same contents but is a different file, so comparing contents could not
    // reveal the swap.
    std::filesystem::rename(replacedDir / "copy.sqlite", replacedDir / "health.sqlite");
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string words;
        bool damaged = false;  // only a new database gets past it
        bool moved = false;    // nor this, unless the file now at its place opens
    };
    const std::vector<Case> cases{
        {"no file", [&] { Database(dir / "missing.sqlite", true); }, "The library's database could not be opened."},
        {"a write", [&] { reader.run("INSERT INTO t VALUES (1)", {}); }, "The library's database is read-only."},
        {"a script", [&] { reader.execute("DROP TABLE t;"); }, "The library's database is read-only."},
        {"not a database", [&] { damaged.execute("PRAGMA journal_mode = DELETE;"); },
         "The library's database is damaged or not a database.", true},
        {"a damaged table", [&] { corrupt.query("SELECT * FROM t", {}); },
         "The library's database is damaged or not a database.", true},
        {"no such table", [&] { reader.query("SELECT * FROM nowhere", {}); },
         "The library's database could not be read."},
        {"a file removed", [&] { removed.run("INSERT INTO t VALUES (1)", {}); },
         "The library's database was moved or deleted.", false, true},
        {"a file replaced", [&] { replaced.run("INSERT INTO t VALUES (1)", {}); },
         "The library's database was moved or deleted.", false, true},
        // The full-text table passes on only "read-only".
        {"a full-text write to a file removed", [&] { removed.run("INSERT INTO f VALUES ('a')", {}); },
         "The library's database was moved or deleted.", false, true},
        {"a script's full-text write to a file removed", [&] { removed.execute("INSERT INTO f VALUES ('b');"); },
         "The library's database was moved or deleted.", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseError error = thrownBy(c.fail);
        EXPECT_EQ(error.inWords(), c.words);
        // The wording recovered from the error's text alone must match the one from the error
        // object, since some callers keep only the text.
        EXPECT_EQ(DatabaseError::inWords(error.what()), c.words);
        EXPECT_EQ(error.damaged(), c.damaged);
        EXPECT_EQ(error.movedAway(), c.moved);
        EXPECT_EQ(DatabaseError::movedAway(error.what()), c.moved);
    }
    EXPECT_EQ(DatabaseError::inWords("The Medical folder /x does not exist."), std::nullopt);
}
