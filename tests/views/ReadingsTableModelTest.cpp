/*
 * Checks that the table model sorts positions instead of rows and formats a row only when a cell
 * asks for it. mixedRows() supplies data full of ties and gaps, and plainOrder() sorts whole rows
 * in the simplest way to give the order the model has to match. CountingRows stands between the
 * model and a real list and counts the formatted rows. The sort order has to be set before rows
 * are read by position, since it decides which reading a position means.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <variant>

#include "Zeltara/Views/ReadingList.hpp"
#include "Zeltara/Views/ReadingsTableModel.hpp"
#include "tests/shared/TestDates.hpp"

namespace zeltara {
namespace {

using readings::Column;
using test::local;

// Ready-made rows that count how many rows were formatted.
class CountingRows final : public ReadingRows {
public:
    // The rows go into a real ReadingList that answers each call, so the model sees ordinary data
    // and only the counting is added.
    explicit CountingRows(const std::vector<Reading>& rows) : list_(rows) {}
    std::size_t size() const override { return list_.size(); }
    Reading reading(std::size_t row) const override {
        // Only whole rows are counted. The calls for id, date, number and text pass straight
        // through, so sorting by them leaves the count at 0.
        ++formatted;
        return list_.reading(row);
    }
    std::int64_t id(std::size_t row) const override { return list_.id(row); }
    zelt::Date date(std::size_t row) const override { return list_.date(row); }
    std::optional<double> number(std::size_t row, Column column) const override { return list_.number(row, column); }
    std::string_view text(std::size_t row, Column column) const override { return list_.text(row, column); }
    bool anyFlagged() const override { return list_.anyFlagged(); }
    bool anyPaired() const override { return list_.anyPaired(); }

    // Mutable because reading() is const and still has to count.
    mutable int formatted = 0;

private:
    ReadingList list_;
};

// Ties, missing numbers, missing counts and repeated texts in every sortable column.
std::vector<Reading> mixedRows() {
    std::vector<Reading> rows;
    for (int i = 0; i < 300; ++i) {
        Reading r;
        r.id = 1000 + i;
        // The date repeats after 168 rows, the least common multiple of 12, 28 and 24, so rows 0
        // and 168 share the same hour and form a tie. Days stop at 28, which each month has.
        r.date = local(2024, 1 + i % 12, 1 + i % 28, i % 24);
        // Zero and missing both occur and must stay apart: row 7 has the value 0, row 11 has none.
        if (i % 11) r.value = i % 7;
        r.valueText = "v" + std::to_string(i);
        r.dateText = "day " + std::to_string(i);
        r.unit = "mg/dL";
        r.context = i % 3 ? "after meal" : "";
        r.source = i % 2 ? "Sensor" : "Meter";
        if (i % 4) r.low = i % 5;
        if (i % 5) r.high = i % 9;
        // Here zero and missing are meant to tie: row 4 has the count 0, row 6 has no count, and
        // both sort as 0.
        if (i % 6) r.count = i % 4;
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::int64_t> idsOf(const std::vector<Reading>& rows) {
    std::vector<std::int64_t> ids;
    for (const Reading& r : rows) ids.push_back(r.id);
    return ids;
}

// The table's order written plainly, whole rows compared: missing numbers below every number,
// a missing count as 0, texts by code point, ties in the caller's order.
std::vector<std::int64_t> plainOrder(std::vector<Reading> rows, const std::vector<readings::SortKey>& order) {
    // Minus infinity lies below each finite number, so missing numbers come first in ascending
    // order and last in descending order without a case of their own.
    const double none = -std::numeric_limits<double>::infinity();
    // Two keys are compared only for the same column, so both variants hold the same type and the
    // comparison is between their values.
    const auto key = [&](const Reading& r, Column column) -> std::variant<double, std::string, zelt::Date> {
        switch (column) {
        case Column::date:
            return r.date;
        case Column::value:
            return r.value.value_or(none);
        case Column::low:
            return r.low.value_or(none);
        case Column::high:
            return r.high.value_or(none);
        case Column::count:
            return double(r.count.value_or(0));
        case Column::context:
            return r.context;
        case Column::source:
            return r.source;
        }
        // A column without a case gives the same key for each row, so it decides nothing and the
        // next key is asked.
        return 0.0;
    };
    // The sort has to be stable, or rows with equal keys could leave the caller's order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Reading& a, const Reading& b) {
        for (const readings::SortKey& k : order) {
            const auto x = key(a, k.column), y = key(b, k.column);
            // The first key that differs decides. Descending swaps the comparison instead of
            // reversing the result, which would turn ties round as well.
            if (x != y) return k.ascending ? x < y : y < x;
        }
        return false;
    });
    return idsOf(rows);
}

// The same rows in date order, as a reader gives them, ties included.
std::vector<Reading> rowsInDateOrder() {
    std::vector<Reading> rows = mixedRows();
    std::stable_sort(rows.begin(), rows.end(), [](const Reading& a, const Reading& b) { return a.date < b.date; });
    return rows;
}

TEST(ReadingsTableModel, SortsPositionsInTheOrderOfTheRowsThemselves) {
    for (const std::vector<Reading>& rows : {mixedRows(), rowsInDateOrder()}) {
        ReadingsTableModel model;
        model.setRows(std::make_shared<ReadingList>(rows), readings::Layout::daily, QStringLiteral("Average"));
        const std::vector<std::vector<readings::SortKey>> orders{
            {{Column::date, false}},   {{Column::date, true}},
            {{Column::value, true}},   {{Column::value, false}},
            {{Column::low, true}},     {{Column::high, false}},
            {{Column::count, true}},   {{Column::context, true}},
            {{Column::source, false}}, {{Column::source, true}, {Column::value, false}},
        };
        for (const auto& order : orders) {
            // One model takes all the orders in turn, while plainOrder() starts from the original
            // rows each time. Ties left over from the previous order would therefore show up as a
            // difference.
            model.setSortOrder(order);
            std::vector<std::int64_t> shown;
            for (int row = 0; row < model.rowCount(); ++row) shown.push_back(model.idAt(row));
            EXPECT_EQ(shown, plainOrder(rows, order)) << int(order.front().column) << order.front().ascending;
            // The export by positions must give the same text as the export of rows that were
            // really sorted.
            EXPECT_EQ(readings::csv(model.rows(), model.order(), true),
                      readings::csv(readings::sorted(rows, order), true));
        }
        // Looks the id up by scanning the rows in the last order set, so rowOf() must be the
        // inverse of idAt() after sorting too; an unknown id gives -1.
        EXPECT_EQ(model.rowOf(1000 + 17), [&] {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.idAt(row) == 1017) return row;
            }
            return -1;
        }());
        EXPECT_EQ(model.rowOf(5), -1);
    }
}

TEST(ReadingsTableModel, FormatsOnlyTheRowsTheViewAsksFor) {
    std::vector<Reading> rows = mixedRows();
    auto counting = std::make_shared<CountingRows>(rows);
    ReadingsTableModel model;
    model.setRows(counting, readings::Layout::readings, QStringLiteral("Value"));
    model.setSortOrder({{Column::value, false}, {Column::date, true}});
    EXPECT_EQ(counting->formatted, 0) << "sorting reads keys, not rows";
    ASSERT_EQ(model.rowCount(), 300);

    const std::vector<Reading> expected = readings::sorted(rows, {{Column::value, false}, {Column::date, true}});
    // The first two rows and the last one. All calls for one row are made before the next row is
    // asked for.
    for (int row : {0, 1, 299}) {
        for (int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole), int(ReadingsTableModel::timeRole)}) {
            model.data(model.index(row, 0), role);
            model.data(model.index(row, 1), role);
        }
        EXPECT_EQ(model.data(model.index(row, 0), Qt::DisplayRole).toString().toStdString(), expected[row].dateText);
        EXPECT_EQ(model.data(model.index(row, 1), Qt::DisplayRole).toString().toStdString(),
                  expected[row].valueText + " mg/dL");
        EXPECT_EQ(model.data(model.index(row, 2), Qt::DisplayRole).toString().toStdString(), expected[row].context);
    }
    // Each row gets 6 calls in the inner loop and 3 in the checks, so 27 calls lead to only 3
    // formatted rows.
    EXPECT_EQ(counting->formatted, 3) << "each shown row is formatted once for all its cells and roles";
}

}  // namespace
}  // namespace zeltara
