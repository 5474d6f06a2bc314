/*
 * Drives Database::each with a recursive SELECT that has no last row, so these tests finish only
 * if the call can be ended from outside the SQL. One ends it through the row handler's return
 * value, the other through the optional second callback, which is polled while SQLite works.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/store/Database.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

const char* const counting = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, i AS i FROM n";

TEST(DatabaseEach, RowsArriveOneByOneWithEveryColumnNameByPosition) {
    test::TempDir dir;
    Database db(dir / "each.sqlite", false);
    std::vector<std::int64_t> seen;
    db.each(counting, {}, [&](const std::vector<std::string>& columns, const Row& row) {
        EXPECT_THAT(columns, ::testing::ElementsAre("i", "i"));
        seen.push_back(std::get<std::int64_t>(row.values[0].value));
        return seen.size() < 3;  // an endless statement ends when the handler says so
    });
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3));
}

TEST(DatabaseEach, AnInterruptEndsTheStatementAndLeavesTheConnectionAsItWas) {
    test::TempDir dir;
    Database db(dir / "each.sqlite", false);
    int asked = 0;
    try {
        // max(i) has to consume the endless input before it can give a row, so the row handler is
        // never reached and only the polled callback can end the call. It answers false for polls
        // 1 to 5 and true at the sixth, hence asked is 6.
        db.each("SELECT max(i) FROM (" + std::string(counting) + ")", {},
                [](const std::vector<std::string>&, const Row&) { return true; }, [&] { return ++asked > 5; });
        ADD_FAILURE() << "not interrupted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::step);
        EXPECT_EQ(error.message(), "interrupted");
    }
    EXPECT_EQ(asked, 6);
    // The handler went with the statement: a long statement afterwards runs to its end.
    EXPECT_EQ(db.scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                        "SELECT max(i) FROM n",
                        {}),
              100000);
}

}  // namespace
}  // namespace zelt
