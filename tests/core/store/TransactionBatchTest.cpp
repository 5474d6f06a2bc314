/*
 * Checks when a TransactionBatch commits the work done on one connection, by counting rows through
 * a second one. A unit runs in its own savepoint inside the batch's transaction and is followed by
 * unitDone(), which commits once the unit count or the elapsed time reaches its limit. commit()
 * and the destructor commit what is left.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/TransactionBatch.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using namespace std::chrono_literals;

namespace {

struct TransactionBatchTest : ::testing::Test {
    test::TempDir dir;
    Database db{dir / "batch.sqlite", false};
    std::unique_ptr<Database> reader;

    void SetUp() override {
        db.execute("CREATE TABLE t (x UNIQUE);");
        // Opened after the table is created, so the file and its schema exist for the second
        // connection.
        reader = std::make_unique<Database>(dir / "batch.sqlite", true);
    }
    // What another connection sees: only committed rows.
    std::int64_t committed() { return reader->scalar("SELECT COUNT(*) FROM t", {}); }
    void insert(int x) {
        db.savepoint([&] { db.run("INSERT INTO t VALUES (?)", {x}); });
    }
};

}  // namespace

TEST_F(TransactionBatchTest, CommitsWhenItHoldsEnoughUnitsOrHasLastedLongEnough) {
    {
        // One hour rules out the time limit, so the third unit triggers the commit. Further down,
        // 0ms makes a single unit enough although 1000 are allowed.
        TransactionBatch batch(db, 1h, 3);
        EXPECT_TRUE(db.inTransaction());
        for (int x = 1; x <= 2; ++x) {
            insert(x);
            batch.unitDone();
        }
        EXPECT_EQ(committed(), 0);
        insert(3);
        batch.unitDone();
        EXPECT_EQ(committed(), 3);
        insert(4);
        batch.commit();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(committed(), 4);
    }
    TransactionBatch byTime(db, 0ms, 1000);
    insert(5);
    byTime.unitDone();
    EXPECT_EQ(committed(), 5);
}

TEST_F(TransactionBatchTest, AFailingUnitIsUndoneAloneAndTheUnitsBeforeItStay) {
    try {
        TransactionBatch batch(db, 1h, 100);
        insert(1);
        batch.unitDone();
        // 2 goes in before 1 collides, and the savepoint takes both back.
        EXPECT_THROW(db.savepoint([&] {
            db.run("INSERT INTO t VALUES (2)", {});
            db.run("INSERT INTO t VALUES (1)", {});  // breaks the unique key
        }),
                     DatabaseError);
        insert(3);
        batch.unitDone();
        throw std::runtime_error("the scan stops");
    } catch (const std::runtime_error&) {
    }
    // Leaving the batch commits what it holds.
    EXPECT_FALSE(db.inTransaction());
    const auto rows = reader->query("SELECT x FROM t ORDER BY x", {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer("x"), 1);
    EXPECT_EQ(rows[1].integer("x"), 3);
}
