/*
 * Turns measurement readings into sorted positions, a count line, CSV text and cell labels, and
 * decides how a selected row and a selected date follow each other. Most functions that take a
 * vector of readings wrap it in a ReadingList and hand over to the overload for ReadingRows, so
 * both kinds of source obey one set of rules. Sorting yields positions rather than moved rows; csv
 * then asks for the reading at each position and formats it. Free text passes through field for
 * quoting, while numbers printed here skip it. Nothing is kept between calls.
 */
#include "Zeltara/Views/ReadingsCsv.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/ReadingList.hpp"

namespace zeltara::readings {
namespace {

// Stands in for a missing number while sorting. It compares equal to itself, so two rows without a
// number tie and the next key decides.
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

constexpr auto three = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };

// One sort key of every row, read once rather than at each comparison.
struct KeyColumn {
    // Decides which of the three vectors below is filled; the other two stay empty.
    Column column;
    std::vector<std::int64_t> dates;
    std::vector<double> numbers;
    // Views, not copies: the text they point at has to stay alive and unchanged until the sort is
    // over.
    std::vector<std::string_view> texts;

    KeyColumn(const ReadingRows& rows, Column c) : column(c) {
        const std::size_t n = rows.size();
        switch (c) {
            case Column::date:
                dates.resize(n);
                for (std::size_t i = 0; i < n; ++i) dates[i] = rows.date(i).time_since_epoch().count();
                break;
            case Column::context:
            case Column::source:
                texts.resize(n);
                for (std::size_t i = 0; i < n; ++i) texts[i] = rows.text(i, c);
                break;
            case Column::value:
            case Column::low:
            case Column::high:
            case Column::count:
                // A missing sample count counts as none; other missing numbers sort below all.
                numbers.resize(n);
                for (std::size_t i = 0; i < n; ++i) numbers[i] = rows.number(i, c).value_or(c == Column::count ? 0 : minusInfinity);
                break;
        }
    }

    // Takes row positions and gives -1, 0 or 1 in ascending sense; the caller turns the sign round
    // for a descending key.
    int compare(std::uint32_t a, std::uint32_t b) const {
        switch (column) {
            case Column::date: return three(dates[a], dates[b]);
            case Column::context:
            // string_view::compare may return any negative or positive number, so its result is
            // compared with 0 to reduce it to -1, 0 or 1.
            case Column::source: return three(texts[a].compare(texts[b]), 0);
            case Column::value:
            case Column::low:
            case Column::high:
            case Column::count: return three(numbers[a], numbers[b]);
        }
        return 0;
    }
};

std::string grouped(std::int64_t n) { return Fmt::grouped(zelt::numbers::integer(n)); }

std::string plural(std::int64_t n, std::string_view noun) { return Fmt::counted(n, noun); }

// Rounds to four decimals, then trims: 5.2500 becomes 5.25, and 5.0000 becomes "5." and then "5".
// A missing value gives an empty field.
std::string csvNumber(const std::optional<double>& value) {
    if (!value) return {};
    std::string text = zelt::numbers::fixed(*value, 4);
    // Zeros are trimmed only behind a decimal point; without this test a text such as "100" would
    // shrink to "1".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    // A tiny negative such as -0.00001 rounds to -0.0000 and is trimmed to "-0", which is written
    // as plain 0.
    return text == "-0" ? "0" : text;
}

// One CSV line of already quoted fields.
std::string csvLine(const std::vector<std::string>& fields) { return zelt::text::join(fields, ",") + "\n"; }

// The column names here and the field order in csvRow must change together. Daily is tested first
// in both, so it wins when pairs is set as well.
std::string csvHeader(bool daily, bool pairs) {
    if (daily) return "date,value,unit,lowest,highest,samples,series,source\n";
    if (pairs) return "date,time,systolic,diastolic,unit,context,series,source\n";
    return "date,time,value,unit,flag,context,reference,series,source,page\n";
}

std::string csvRow(const Reading& r, bool daily, bool pairs) {
    const std::string date = field(r.iso.empty() ? zelt::calendar::isoDay(r.date) : r.iso);
    // A reading without a number falls back to its text, which needs quoting. The number itself
    // skips field, so -5 stays -5 and gets no leading single quote.
    const std::string value = r.value ? numberText(*r.value) : field(r.valueText);
    const std::string count = r.count ? zelt::numbers::integer(*r.count) : "";
    if (daily) {
        return csvLine({date, value, field(r.unit), csvNumber(r.low), csvNumber(r.high), count,
                        field(r.series), field(r.source)});
    }
    if (pairs) {
        // In a paired table a row without a second value leaves its diastolic field empty, which
        // keeps the columns aligned.
        return csvLine({date, field(r.timeText), value, csvNumber(r.secondary), field(r.unit), field(r.context),
                        field(r.series), field(r.source)});
    }
    std::string source = r.source;
    std::string page;
    // Linked documents replace the source text: two links titled A and B give "A | B". The page
    // column has room for one number and takes the first link's.
    if (!r.links.empty()) {
        source.clear();
        for (std::size_t i = 0; i < r.links.size(); ++i) source += (i ? " | " : "") + r.links[i].title;
        if (r.links.front().page) page = zelt::numbers::integer(*r.links.front().page);
    }
    return csvLine({date, field(r.timeText), value, field(r.unit), field(r.flag.value_or("")), field(r.context),
                    field(r.refRange), field(r.series), field(source), page});
}

}  // namespace

Layout layoutFor(bool daily, bool totals) {
    if (!daily) return Layout::readings;
    return totals ? Layout::totals : Layout::daily;
}

std::vector<Reading> sorted(const std::vector<Reading>& rows, const std::vector<SortKey>& order) {
    std::vector<Reading> out;
    out.reserve(rows.size());
    // The temporary list can go before the loop body runs, because sortedOrder returns plain
    // positions and these index the caller's vector.
    for (const std::uint32_t i : sortedOrder(ReadingList(std::span<const Reading>(rows)), order)) out.push_back(rows[i]);
    return out;
}

std::vector<std::uint32_t> sortedOrder(const ReadingRows& rows, const std::vector<SortKey>& order) {
    std::vector<std::uint32_t> out(rows.size());
    std::iota(out.begin(), out.end(), 0u);
    std::vector<KeyColumn> keys;
    keys.reserve(order.size());
    for (const SortKey& key : order) keys.emplace_back(rows, key.column);
    // Rows usually come in the order of their one sort key (a reader's time order): ascending
    // needs no sort, descending is the runs of equal keys taken from the last.
    if (keys.size() == 1 && out.size() > 1) {
        bool inOrder = true;
        // Comparing neighbours is enough to prove ascending order, and the scan stops at the first
        // pair that is out of order.
        for (std::uint32_t i = 1; i < out.size() && inOrder; ++i) inOrder = keys[0].compare(i - 1, i) <= 0;
        if (inOrder && order[0].ascending) return out;
        if (inOrder) {
            std::vector<std::uint32_t> descending;
            descending.reserve(out.size());
            // With keys 1, 2, 2, 3 at positions 0 to 3 this gives 3, 1, 2, 0. A plain reversal
            // would give 3, 2, 1, 0 and swap the two equal rows, unlike the stable sort below.
            for (std::size_t end = out.size(); end > 0;) {
                std::size_t start = end - 1;
                while (start > 0 && keys[0].compare(std::uint32_t(start - 1), std::uint32_t(start)) == 0) --start;
                descending.insert(descending.end(), out.begin() + std::ptrdiff_t(start), out.begin() + std::ptrdiff_t(end));
                end = start;
            }
            return descending;
        }
    }
    std::stable_sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int c = keys[k].compare(a, b);
            // The first key that differs decides. Descending flips the test instead of reversing
            // the result, so ties keep the caller's order in both directions.
            if (c != 0) return order[k].ascending ? c < 0 : c > 0;
        }
        // Equal under every key, or no keys at all: neither row goes first, and the stable sort
        // leaves them as they came.
        return false;
    });
    return out;
}

std::string coverage(const std::vector<Reading>& rows, Layout layout) {
    return coverage(ReadingList(std::span<const Reading>(rows)), layout);
}

std::string coverage(const ReadingRows& rows, Layout layout) {
    if (rows.size() == 0) return "No readings in this period";
    std::set<zelt::Date> days;
    zelt::Date first = rows.date(0), last = first;
    // Rows come mostly in time order: the local day of one usually holds the next, so the
    // time-zone look-up runs about once per day rather than once per row.
    zelt::Date dayStart{}, dayEnd{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const zelt::Date date = rows.date(i);
        // The first row has no day range yet. A row outside the current range, earlier or later,
        // starts a new look-up, so unordered rows still count correctly.
        if (i == 0 || date < dayStart || date >= dayEnd) {
            dayStart = zelt::calendar::startOfDay(date);
            // 30 hours on is inside the next day however long this one is (23 to 25 hours).
            dayEnd = zelt::calendar::startOfDay(dayStart + std::chrono::hours(30));
            // The set drops repeats when unordered rows come back to a day already seen.
            days.insert(dayStart);
        }
        first = std::min(first, date);
        last = std::max(last, date);
    }
    const std::string range =
        Fmt::date(zelt::calendar::isoDay(first)) + " \u2013 " + Fmt::date(zelt::calendar::isoDay(last));
    const auto d = static_cast<std::int64_t>(days.size());
    if (layout == Layout::readings) {
        return plural(static_cast<std::int64_t>(rows.size()), "reading") + " on " + plural(d, "day") + " (" + range +
               ")";
    }
    // Both ends count, hence the + 1: 5 Mar to 9 Mar is 4 days apart but spans 5. Going by starts
    // of day keeps the clock time out of it, so 20:00 to 08:00 the next morning still spans 2
    // days.
    const long long span =
        std::max(1LL, zelt::calendar::wholeDaysBetween(zelt::calendar::startOfDay(first), zelt::calendar::startOfDay(last)) + 1);
    return plural(d, "day") + " with data out of " + grouped(span) + " (" + range + ")";
}

// Examples: a,b becomes "a,b"; =A1 becomes "'=A1"; 5" tube becomes "5"" tube". With isText false
// the formula test is skipped, but separators and quotes still cause quoting.
std::string field(std::string_view text, bool isText) {
    const bool formula = isText && !text.empty() &&
                         (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                          text[0] == '\t' || text[0] == '\r');
    const bool quote = formula || text.find_first_of(",\"\n\r") != std::string_view::npos;
    if (!quote) return std::string(text);
    std::string out = formula ? "\"'" : "\"";
    for (char c : text) {
        // A quote inside a quoted field is written twice, or it would end the field early.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string numberText(double value) {
    // The finite and size tests come before the cast because converting a double that does not fit
    // in an int64 is undefined. Larger whole numbers go through csvNumber.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e12)
        return zelt::numbers::integer(static_cast<std::int64_t>(value));
    return csvNumber(value);
}

std::string csv(const std::vector<Reading>& rows, bool daily) {
    // One reading with a second value switches the whole text to the paired columns, since all
    // lines share one header.
    const bool pairs = std::any_of(rows.begin(), rows.end(), [](const Reading& r) { return r.secondary.has_value(); });
    std::string out = csvHeader(daily, pairs);
    for (const Reading& r : rows) out += csvRow(r, daily, pairs);
    return out;
}

std::string csv(const ReadingRows& rows, const std::vector<std::uint32_t>& order, bool daily) {
    const bool pairs = rows.anyPaired();
    std::string out = csvHeader(daily, pairs);
    for (const std::uint32_t i : order) out += csvRow(rows.reading(i), daily, pairs);
    return out;
}

double tableHeight(std::size_t rowCount) {
    // The 26 per row matches the row height set in ReadingsTable. No rows and two rows both give
    // 86, 11 rows give 320, and 12 would give 346 and is held at 330.
    return std::min(static_cast<double>(std::max<std::size_t>(rowCount, 2)) * 26 + 34, 330.0);
}

std::string suggestedFileName(std::string_view name, std::string_view period) {
    std::string out = std::string(name) + " " + std::string(period) + ".csv";
    // A slash would be taken for a folder separator when the name is used as a path.
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

std::optional<std::size_t> nearestReading(const std::vector<Reading>& rows, zelt::Date date) {
    return nearestReading(ReadingList(std::span<const Reading>(rows)), date);
}

// Looks at each row, so the rows may be in any order. No rows gives no position.
std::optional<std::size_t> nearestReading(const ReadingRows& rows, zelt::Date date) {
    std::optional<std::size_t> best;
    auto bestDistance = zelt::Date::duration::max();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto d = rows.date(i) - date;
        const auto distance = d < zelt::Date::duration::zero() ? -d : d;
        // The strict comparison keeps the row met first on a tie: with rows at 10:00 and 12:00 and
        // a date of 11:00, the one listed first wins.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

std::optional<std::size_t> positionOf(const ReadingRows& rows, std::int64_t id) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.id(i) == id) return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<zelt::Date> dateForSelection(const std::vector<Reading>& rows, std::int64_t id,
                                     std::optional<zelt::Date> selectedDate) {
    return dateForSelection(ReadingList(std::span<const Reading>(rows)), id, selectedDate);
}

std::optional<zelt::Date> dateForSelection(const ReadingRows& rows, std::int64_t id,
                                           std::optional<zelt::Date> selectedDate) {
    const auto at = positionOf(rows, id);
    // An unknown id changes nothing. With no date selected the comparison is false, so the row's
    // date is returned.
    if (!at || selectedDate == rows.date(*at)) return std::nullopt;
    return rows.date(*at);
}

std::optional<std::int64_t> rowForDate(const std::vector<Reading>& rows, zelt::Date date,
                                       std::optional<std::int64_t> selection) {
    return rowForDate(ReadingList(std::span<const Reading>(rows)), date, selection);
}

std::optional<std::int64_t> rowForDate(const ReadingRows& rows, zelt::Date date,
                                       std::optional<std::int64_t> selection) {
    const std::optional<std::size_t> nearest = nearestReading(rows, date);
    if (!nearest) return std::nullopt;
    // Returning none for a row already selected is what stops the table and the chart from
    // answering each other endlessly.
    if (selection == rows.id(*nearest)) return std::nullopt;
    if (selection) {
        const auto current = positionOf(rows, *selection);
        // Several rows may share one date. If rows 7 and 8 do and the user picks 8, the nearest
        // search finds 7; this test keeps the selection on 8.
        if (current && rows.date(*current) == date) return std::nullopt;
    }
    return rows.id(*nearest);
}

std::string linkLabel(const ReadingLink& link) {
    if (!link.page) return link.title;
    return link.title + " \u00B7 p." + zelt::numbers::integer(*link.page);
}

Color sourceColor(const Reading& reading) {
    // Links are tested first, so a diastolic reading that comes from a document still gets the
    // document colour.
    if (!reading.links.empty() || reading.series == "Document") return SeriesColor::documents;
    if (reading.series == "Diastolic") return SeriesColor::secondary;
    return SeriesColor::appleHealth;
}

std::string contextText(const Reading& reading) {
    std::string out = reading.context;
    // The separator appears only after a context, so a reading with just a range shows "ref
    // 3.5–5.0" with nothing in front.
    if (!reading.refRange.empty()) out += (out.empty() ? "" : " \u00B7 ") + std::string("ref ") + reading.refRange;
    return out;
}

std::string contextTooltip(const Reading& reading) {
    if (!reading.refRange.empty()) return "Reference in the document: " + reading.refRange;
    return reading.context;
}

}  // namespace zeltara::readings
