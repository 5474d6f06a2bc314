#pragma once

// The readings table's rules apart from the widget: row order, the count line, the CSV text,
// the link with the chart's selected date, and the small texts of its cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Shared/Color.hpp"
#include "Zeltara/Measurements/Reading.hpp"

namespace zeltara {
class ReadingRows;
}

namespace zeltara::readings {

enum class Layout { readings, daily, totals };

// Readings unless `daily`; totals when both are set.
Layout layoutFor(bool daily, bool totals);

enum class Column { date, value, context, source, low, high, count };

struct SortKey {
    Column column = Column::date;
    bool ascending = false;
    bool operator==(const SortKey&) const = default;
};

// Rows sorted by the keys in turn; rows that compare equal keep the caller's order. Missing
// numbers sort below every number; a missing sample count as 0; texts by code point.
std::vector<Reading> sorted(const std::vector<Reading>& rows, const std::vector<SortKey>& order);
// The same order as positions in `rows`: the rows themselves are neither copied nor moved.
std::vector<std::uint32_t> sortedOrder(const ReadingRows& rows, const std::vector<SortKey>& order);

// "3 readings on 2 days (5 Mar 2024 – 9 Mar 2024)", "3 days with data out of 10 (…)".
std::string coverage(const std::vector<Reading>& rows, Layout layout);
std::string coverage(const ReadingRows& rows, Layout layout);

// One CSV field. Text that a spreadsheet would run as a formula (beginning with "=", "+",
// "-", "@", a tab or a carriage return) gets a leading single quote inside quotes; numbers
// that we print ourselves are written as they are.
std::string field(std::string_view text, bool isText = true);

// A reading's number: integral values as integers, others to four decimals without
// trailing zeros.
std::string numberText(double value);

// The CSV of the rows in the order given, header first, one line feed after every line.
std::string csv(const std::vector<Reading>& rows, bool daily);
// The rows at the positions of `order`, in that order, each formatted as it is written.
std::string csv(const ReadingRows& rows, const std::vector<std::uint32_t>& order, bool daily);

// min(max(n, 2) × 26 + 34, 330) points.
double tableHeight(std::size_t rowCount);

// "<name> <period>.csv" with every "/" replaced by "-".
std::string suggestedFileName(std::string_view name, std::string_view period);

// The position of the reading nearest to the date; the earlier on a tie.
std::optional<std::size_t> nearestReading(const std::vector<Reading>& rows, zelt::Date date);
std::optional<std::size_t> nearestReading(const ReadingRows& rows, zelt::Date date);

// The date the chart is to show after the row `id` was selected; none when it already does.
std::optional<zelt::Date> dateForSelection(const std::vector<Reading>& rows, std::int64_t id,
                                     std::optional<zelt::Date> selectedDate);
std::optional<zelt::Date> dateForSelection(const ReadingRows& rows, std::int64_t id,
                                           std::optional<zelt::Date> selectedDate);

// The row to select after the chart's date became `date`; none when nothing is to change.
std::optional<std::int64_t> rowForDate(const std::vector<Reading>& rows, zelt::Date date,
                                       std::optional<std::int64_t> selection);
std::optional<std::int64_t> rowForDate(const ReadingRows& rows, zelt::Date date,
                                       std::optional<std::int64_t> selection);

// "Title · p.3", or the title alone.
std::string linkLabel(const ReadingLink& link);

// The marker of a source cell: documents, the diastolic series, or another source.
Color sourceColor(const Reading& reading);

// The context cell ("fasting · ref 3.5–5.0") and its tooltip.
std::string contextText(const Reading& reading);
std::string contextTooltip(const Reading& reading);

}  // namespace zeltara::readings
