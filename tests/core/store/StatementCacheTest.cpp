/*
 * Checks how prepared SQLite statements are reused, first on a StatementCache over a raw
 * connection and then through Database calls. The raw tests compare statement pointers and two
 * counters: preparedCount() counts preparations, size() tells how many statements are kept. The
 * Database tests run one SQL text nested, after schema changes and after errors, and judge by rows
 * and exceptions. In the raw tests the connection has to be declared before the cache, since
 * destruction runs in reverse and closing needs the statements finalized.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/StatementCache.hpp"
#include "tests/support/TempDir.hpp"

using zelt::Database;
using zelt::DatabaseError;
using zelt::Row;
using zelt::StatementCache;

namespace {

// A bare in-memory connection, closed with sqlite3_close, which refuses while any statement
// is left unfinalized.
struct Connection {
    sqlite3* handle = nullptr;
    Connection() { sqlite3_open(":memory:", &handle); }
    ~Connection() { EXPECT_EQ(sqlite3_close(handle), SQLITE_OK) << "a statement outlived its cache"; }
};

// The single value of the statement's first row, as text ("NULL" for null).
std::string firstValue(sqlite3_stmt* statement) {
    // Steps once and stops, so a statement that returned a row stays in the middle of its rows.
    // The text belongs to SQLite until the next step or reset, hence the copy into a string.
    if (sqlite3_step(statement) != SQLITE_ROW) return "no row";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    return text ? text : "NULL";
}

}  // namespace

TEST(StatementCache, ATextIsPreparedOnceAndComesBackResetWithoutItsBindings) {
    Connection connection;
    StatementCache cache(connection.handle);
    sqlite3_stmt* first = nullptr;
    {
        const auto lease = cache.acquire("SELECT ?1");
        first = lease.get();
        sqlite3_bind_text(lease.get(), 1, "bound", -1, SQLITE_TRANSIENT);
        EXPECT_EQ(firstValue(lease.get()), "bound");
        // Left in the middle of its rows: the cache resets it.
    }
    const auto again = cache.acquire("SELECT ?1");
    EXPECT_EQ(again.get(), first);
    // sqlite3_reset keeps bindings, so NULL here needs them cleared separately. Without the reset
    // this step would find no second row and give "no row".
    EXPECT_EQ(firstValue(again.get()), "NULL");
    EXPECT_EQ(cache.preparedCount(), 1u);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(StatementCache, AStatementInUseIsNeverHandedOutTwice) {
    Connection connection;
    StatementCache cache(connection.handle);
    const auto outer = cache.acquire("SELECT 1");
    sqlite3_stmt* inner = nullptr;
    {
        const auto nested = cache.acquire("SELECT 1");
        inner = nested.get();
        EXPECT_NE(inner, outer.get());
        EXPECT_EQ(firstValue(nested.get()), "1");
    }
    // The nested statement was its own and is gone; the cached one is still the outer's.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.preparedCount(), 2u);
    EXPECT_EQ(firstValue(outer.get()), "1");
}

TEST(StatementCache, AFullCacheDropsTheStatementUsedLongestAgoThatIsNotInUse) {
    Connection connection;
    StatementCache cache(connection.handle, 2);
    // The lease is a temporary that ends with this line, which frees the statement for reuse or
    // eviction. The pointer is kept for comparison.
    sqlite3_stmt* a = cache.acquire("SELECT 'a'").get();
    cache.acquire("SELECT 'b'");
    EXPECT_EQ(cache.acquire("SELECT 'a'").get(), a);  // now used after 'b'
    cache.acquire("SELECT 'c'");                       // 'b' makes room
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.acquire("SELECT 'a'").get(), a);
    EXPECT_EQ(cache.preparedCount(), 3u);
    // 'b' was dropped, so it is prepared again as the fourth; 'c' makes room, having been used
    // before the last 'a'.
    cache.acquire("SELECT 'b'");
    EXPECT_EQ(cache.preparedCount(), 4u);

    // Every cached statement in use: the new one is not kept, and none in use is dropped.
    const auto holdB = cache.acquire("SELECT 'b'");
    const auto holdA = cache.acquire("SELECT 'a'");
    {
        const auto own = cache.acquire("SELECT 'd'");
        EXPECT_EQ(firstValue(own.get()), "d");
    }
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(holdA.get(), a);
    EXPECT_EQ(firstValue(holdA.get()), "a");
}

TEST(StatementCache, WhatCannotBePreparedIsNotKept) {
    Connection connection;
    StatementCache cache(connection.handle);
    try {
        cache.acquire("SELEC 1");
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::prepare);
        EXPECT_EQ(error.sql(), "SELEC 1");
    }
    // SQL holding just a comment prepares without error to a null statement, so the lease holds
    // null and nothing is cached.
    EXPECT_EQ(cache.acquire("  -- nothing to run\n").get(), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

class DatabaseStatementCache : public ::testing::Test {
protected:
    DatabaseStatementCache() { db.execute("CREATE TABLE t (x INTEGER UNIQUE); INSERT INTO t VALUES (1), (2), (3);"); }

    zelt::test::TempDir dir;
    // Declared after dir, so the folder exists before the database opens and is destroyed after it
    // closes.
    Database db{dir / "test.sqlite", false};
};

TEST_F(DatabaseStatementCache, TheSameStatementRunsInsideItsOwnRowHandler) {
    const char* sql = "SELECT x FROM t ORDER BY x";
    std::vector<std::string> pairs;
    db.each(sql, {}, [&](const std::vector<std::string>&, const Row& outer) {
        db.each(sql, {}, [&](const std::vector<std::string>&, const Row& inner) {
            pairs.push_back(*outer.string("x") + *inner.string("x"));
            return true;
        });
        EXPECT_EQ(db.query(sql, {}).size(), 3u);
        return true;
    });
    EXPECT_EQ(pairs, (std::vector<std::string>{"11", "12", "13", "21", "22", "23", "31", "32", "33"}));
}

TEST_F(DatabaseStatementCache, ACachedStatementSeesSchemaChanges) {
    const char* sql = "SELECT * FROM t ORDER BY x LIMIT 1";
    EXPECT_FALSE(db.query(sql, {}).front().has("y"));
    db.execute("ALTER TABLE t ADD COLUMN y TEXT DEFAULT 'added';");
    // The same text must now give two columns, so column names taken before the ALTER cannot be
    // reused.
    EXPECT_EQ(db.query(sql, {}).front().string("y"), "added");
    db.execute("DROP TABLE t; CREATE TABLE t (x TEXT, z TEXT); INSERT INTO t VALUES ('new', 'zed');");
    const Row row = db.query(sql, {}).front();
    EXPECT_EQ(row.string("z"), "zed");
    EXPECT_FALSE(row.has("y"));
}

TEST_F(DatabaseStatementCache, StatementsEndedEarlyOrByAnErrorLeaveNothingOpen) {
    const char* insert = "INSERT INTO t VALUES (?)";
    EXPECT_THROW(db.run(insert, {1}), DatabaseError);
    // The same text has just hit the unique key, so this works only if the failed statement was
    // reset. The count then becomes 3 + 1 = 4.
    db.run(insert, {4});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t", {}), 4);

    // A read that stopped after its first row holds no lock on the table once it returns.
    db.each("SELECT x FROM t", {}, [](const std::vector<std::string>&, const Row&) { return false; });
    // SQLite refuses to drop a table while a SELECT on the same connection is unfinished.
    EXPECT_NO_THROW(db.execute("DROP TABLE t;"));
}

TEST_F(DatabaseStatementCache, AnEachInsideAnotherKeepsTheOuterInterrupt) {
    // One row at once, then a long aggregation.
    const char* sql =
        "SELECT 1 AS i UNION ALL SELECT max(i) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 5000000) SELECT i FROM n)";
    bool stop = false;
    try {
        db.each(
            sql, {},
            [&](const std::vector<std::string>&, const Row&) {
                db.each("SELECT x FROM t", {}, [](const std::vector<std::string>&, const Row&) { return true; });
                // Set after the nested each has returned, so the query stops only if the outer
                // check is still in force during the aggregation over 5,000,000 numbers. Had the
                // nested call removed it, the query would finish and reach ADD_FAILURE.
                stop = true;
                return true;
            },
            [&] { return stop; });
        ADD_FAILURE() << "not interrupted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), "interrupted");
    }
}
