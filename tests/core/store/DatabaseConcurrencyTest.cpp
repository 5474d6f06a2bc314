// Threads sharing connections, as the app's jobs do; run under ThreadSanitizer by
// scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/TempDir.hpp"

using zelt::Database;
using zelt::DatabaseError;
using zelt::Row;
namespace fs = std::filesystem;

namespace {

constexpr int threads = 4;
constexpr int rounds = 150;

}  // namespace

// Every thread runs the same cached statements on one connection, nested in a row handler and
// inside transactions, so the cache is reached from all of them and re-entered on each.
TEST(DatabaseConcurrency, ThreadsShareOneConnectionAndItsStatements) {
    zelt::test::TempDir dir;
    Database db(dir / "shared.sqlite", false);
    db.execute("CREATE TABLE t (thread INTEGER, round INTEGER, PRIMARY KEY (thread, round));");
    const char* insert = "INSERT INTO t(thread, round) VALUES (?, ?)";
    const char* mine = "SELECT round FROM t WHERE thread = ? ORDER BY round";

    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&, thread] {
            for (int round = 0; round < rounds; ++round) {
                if (round % 10 == 0) {
                    db.transaction([&] { db.run(insert, {thread, round}); });
                } else {
                    db.run(insert, {thread, round});
                }
                int seen = 0;
                db.each(mine, {thread}, [&](const std::vector<std::string>&, const Row& row) {
                    if (row.integer("round") != seen) ++wrong;
                    // The same statement again while it is being stepped.
                    if (seen == 0 && db.query(mine, {thread}).size() != static_cast<std::size_t>(round + 1)) ++wrong;
                    ++seen;
                    return true;
                });
                if (seen != round + 1) ++wrong;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t", {}), threads * rounds);
}

// The app's writer and its read-only reader: two connections to one file on two threads. The
// reader sees whole transactions only, never a half-written one.
TEST(DatabaseConcurrency, AReaderSeesOnlyWholeTransactionsOfTheWriter) {
    zelt::test::TempDir dir;
    const auto path = dir / "library.sqlite";
    Database writer(path, false);
    writer.execute("CREATE TABLE pairs (n INTEGER, half INTEGER);");
    Database reader(path, true);
    reader.execute("PRAGMA query_only = ON;");

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reading([&] {
        std::int64_t last = 0;
        while (!done) {
            const std::vector<Row> rows = reader.query("SELECT COUNT(*) AS rows, COUNT(DISTINCT n) AS pairs FROM pairs", {});
            const std::int64_t count = rows.front().integer("rows").value_or(-1);
            if (count % 2 != 0 || count < last || rows.front().integer("pairs") != count / 2) ++torn;
            last = count;
        }
    });
    for (int n = 0; n < rounds; ++n) {
        writer.transaction([&] {
            writer.run("INSERT INTO pairs VALUES (?, 1)", {n});
            writer.run("INSERT INTO pairs VALUES (?, 2)", {n});
        });
    }
    done = true;
    reading.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM pairs", {}), 2 * rounds);
}

// A screen that no longer wants its read ends it from the main thread while the reading thread
// holds the connection: the statement fails as interrupted, the transaction it ran in is rolled
// back all the same, and the connection reads again once the interrupt is cleared.
TEST(DatabaseConcurrency, AnInterruptFromAnotherThreadEndsTheRunningStatement) {
    zelt::test::TempDir dir;
    Database db(dir / "library.sqlite", false);
    db.execute("CREATE TABLE t (n INTEGER);");
    const char* endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n";

    std::atomic<bool> started{false};
    std::optional<zelt::DatabaseError> failure;
    std::thread reading([&] {
        try {
            db.transaction([&] {
                db.run("INSERT INTO t VALUES (1)", {});
                started = true;
                db.query(endless, {});
            });
        } catch (const zelt::DatabaseError& error) {
            failure = error;
        }
    });
    while (!started) std::this_thread::yield();
    db.interrupt();  // also when it lands before the statement starts: it then stops at its first check
    reading.join();

    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->interrupted());
    EXPECT_EQ(failure->message(), "interrupted");
    EXPECT_FALSE(failure->sql().empty());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t", {}), 0);     // short statements still run
    EXPECT_THROW(db.query(endless, {}), zelt::DatabaseError);  // long ones stay stopped

    db.clearInterrupt();
    EXPECT_EQ(db.scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                        "SELECT max(i) FROM n",
                        {}),
              100000);
    // An ordinary failure is no interruption.
    try {
        db.query("SELECT nothing FROM t", {});
        ADD_FAILURE() << "no failure";
    } catch (const zelt::DatabaseError& error) {
        EXPECT_FALSE(error.interrupted());
    }
}

// Connections opened and closed on several threads at once, beside others that stay open and
// commit: on each, a journal that names a file elsewhere as its super-journal is refused as the
// journal's damage and the file stays, a crash's journal is played back and goes, and every
// commit's journal goes.
TEST(DatabaseConcurrency, EachConnectionDeletesOnlyItsOwnDatabasesCompanions) {
    constexpr int connectionRounds = 3;
    zelt::test::TempDir dir;
    const auto journalOf = [](const fs::path& database) { return fs::path(database.string() + "-journal"); };
    const auto firstRead = [](const fs::path& database) {
        Database(database, false).scalar("SELECT COUNT(*) FROM sqlite_master", {});
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&, thread] {
            try {
                Database own(dir / ("own" + std::to_string(thread) + ".sqlite"), false);
                own.execute("CREATE TABLE notes (b);");
                for (int round = 0; round < connectionRounds; ++round) {
                    const fs::path here = dir / (std::to_string(thread) + "-" + std::to_string(round));
                    const fs::path crafted = zelt::test::aSmallDatabaseLeftByACrash(here / "crafted");
                    const fs::path named = zelt::test::aFileOfTheUsers(here);
                    zelt::test::journalNamesASuperJournal(here / "crafted", named);
                    try {
                        firstRead(crafted);
                        ++wrong;
                    } catch (const DatabaseError& failure) {
                        if (failure.damagedCompanion() != DatabaseError::Companion::journal) ++wrong;
                    }
                    if (zelt::readFile(named) != zelt::test::usersOwnBytes || !fs::exists(journalOf(crafted))) ++wrong;

                    const fs::path crashed = zelt::test::aSmallDatabaseLeftByACrash(here / "crashed");
                    firstRead(crashed);
                    if (fs::exists(journalOf(crashed))) ++wrong;

                    own.transaction([&] { own.run("INSERT INTO notes VALUES (randomblob(5000))", {}); });
                    if (fs::exists(journalOf(dir / ("own" + std::to_string(thread) + ".sqlite")))) ++wrong;
                }
            } catch (const std::exception&) {
                ++wrong;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(wrong.load(), 0);
}
