#include "Zeltara/Views/ReadingsCsv.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::readings {
namespace {

constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

// Negative when a sorts before b in ascending order, positive after, 0 when equal.
int compare(const Reading& a, const Reading& b, Column column) {
    auto three = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
        case Column::date: return three(a.date, b.date);
        case Column::value: return three(a.value.value_or(minusInfinity), b.value.value_or(minusInfinity));
        case Column::low: return three(a.low.value_or(minusInfinity), b.low.value_or(minusInfinity));
        case Column::high: return three(a.high.value_or(minusInfinity), b.high.value_or(minusInfinity));
        case Column::count: return three(a.count.value_or(0), b.count.value_or(0));
        case Column::context: return a.context.compare(b.context) < 0 ? -1 : b.context.compare(a.context) < 0 ? 1 : 0;
        case Column::source: return a.source.compare(b.source) < 0 ? -1 : b.source.compare(a.source) < 0 ? 1 : 0;
    }
    return 0;
}

std::string grouped(std::int64_t n) { return Fmt::grouped(zelt::numbers::integer(n)); }

std::string plural(std::int64_t n, std::string_view noun) {
    return grouped(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string optionalNumber(const std::optional<double>& value) {
    if (!value) return {};
    std::string text = zelt::numbers::fixed(*value, 4);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// One CSV line of already quoted fields.
std::string csvLine(const std::vector<std::string>& fields) { return zelt::text::join(fields, ",") + "\n"; }

}  // namespace

Layout layoutFor(bool daily, bool totals) {
    if (!daily) return Layout::readings;
    return totals ? Layout::totals : Layout::daily;
}

std::vector<Reading> sorted(const std::vector<Reading>& rows, const std::vector<SortKey>& order) {
    std::vector<Reading> out = rows;
    std::stable_sort(out.begin(), out.end(), [&](const Reading& a, const Reading& b) {
        for (const SortKey& key : order) {
            const int c = compare(a, b, key.column);
            if (c != 0) return key.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return out;
}

std::string coverage(const std::vector<Reading>& rows, Layout layout) {
    if (rows.empty()) return "No readings in this period";
    std::set<zelt::Date> days;
    zelt::Date first = rows.front().date, last = rows.front().date;
    for (const Reading& r : rows) {
        days.insert(zelt::calendar::startOfDay(r.date));
        first = std::min(first, r.date);
        last = std::max(last, r.date);
    }
    const std::string range =
        Fmt::date(zelt::calendar::isoDay(first)) + " \u2013 " + Fmt::date(zelt::calendar::isoDay(last));
    const auto d = static_cast<std::int64_t>(days.size());
    if (layout == Layout::readings) {
        return plural(static_cast<std::int64_t>(rows.size()), "reading") + " on " + plural(d, "day") + " (" + range +
               ")";
    }
    const long long span =
        std::max(1LL, zelt::calendar::wholeDaysBetween(zelt::calendar::startOfDay(first), zelt::calendar::startOfDay(last)) + 1);
    return grouped(d) + " days with data out of " + grouped(span) + " (" + range + ")";
}

std::string field(std::string_view text, bool isText) {
    const bool formula = isText && !text.empty() &&
                         (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                          text[0] == '\t' || text[0] == '\r');
    const bool quote = formula || text.find_first_of(",\"\n\r") != std::string_view::npos;
    if (!quote) return std::string(text);
    std::string out = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string numberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e12)
        return zelt::numbers::integer(static_cast<std::int64_t>(value));
    return optionalNumber(value);
}

std::string csv(const std::vector<Reading>& rows, bool daily) {
    const bool pairs = std::any_of(rows.begin(), rows.end(), [](const Reading& r) { return r.secondary.has_value(); });
    std::string out;
    if (daily) {
        out = "date,value,unit,lowest,highest,samples,series,source\n";
    } else if (pairs) {
        out = "date,time,systolic,diastolic,unit,context,series,source\n";
    } else {
        out = "date,time,value,unit,flag,context,reference,series,source,page\n";
    }
    for (const Reading& r : rows) {
        const std::string date = field(r.iso.empty() ? zelt::calendar::isoDay(r.date) : r.iso);
        const std::string value = r.value ? numberText(*r.value) : field(r.valueText);
        const std::string count = r.count ? zelt::numbers::integer(*r.count) : "";
        if (daily) {
            out += csvLine({date, value, field(r.unit), optionalNumber(r.low), optionalNumber(r.high), count,
                            field(r.series), field(r.source)});
        } else if (pairs) {
            out += csvLine({date, field(r.timeText), value, optionalNumber(r.secondary), field(r.unit),
                            field(r.context), field(r.series), field(r.source)});
        } else {
            std::string source = r.source;
            std::string page;
            if (!r.links.empty()) {
                source.clear();
                for (std::size_t i = 0; i < r.links.size(); ++i) source += (i ? " | " : "") + r.links[i].title;
                if (r.links.front().page) page = zelt::numbers::integer(*r.links.front().page);
            }
            out += csvLine({date, field(r.timeText), value, field(r.unit), field(r.flag.value_or("")), field(r.context),
                            field(r.refRange), field(r.series), field(source), page});
        }
    }
    return out;
}

double tableHeight(std::size_t rowCount) {
    return std::min(static_cast<double>(std::max<std::size_t>(rowCount, 2)) * 26 + 34, 330.0);
}

std::string suggestedFileName(std::string_view name, std::string_view period) {
    std::string out = std::string(name) + " " + std::string(period) + ".csv";
    std::replace(out.begin(), out.end(), '/', '-');
    return out;
}

std::optional<std::size_t> nearestReading(const std::vector<Reading>& rows, zelt::Date date) {
    std::optional<std::size_t> best;
    auto bestDistance = zelt::Date::duration::max();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto d = rows[i].date - date;
        const auto distance = d < zelt::Date::duration::zero() ? -d : d;
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<zelt::Date> dateForSelection(const std::vector<Reading>& rows, std::int64_t id,
                                     std::optional<zelt::Date> selectedDate) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Reading& r) { return r.id == id; });
    if (it == rows.end() || selectedDate == it->date) return std::nullopt;
    return it->date;
}

std::optional<std::int64_t> rowForDate(const std::vector<Reading>& rows, zelt::Date date,
                                       std::optional<std::int64_t> selection) {
    const std::optional<std::size_t> nearest = nearestReading(rows, date);
    if (!nearest) return std::nullopt;
    if (selection == rows[*nearest].id) return std::nullopt;
    if (selection) {
        const auto current = std::find_if(rows.begin(), rows.end(), [&](const Reading& r) { return r.id == *selection; });
        if (current != rows.end() && current->date == date) return std::nullopt;
    }
    return rows[*nearest].id;
}

std::string linkLabel(const ReadingLink& link) {
    if (!link.page) return link.title;
    return link.title + " \u00B7 p." + zelt::numbers::integer(*link.page);
}

Color sourceColor(const Reading& reading) {
    if (!reading.links.empty() || reading.series == "Document") return SeriesColor::documents;
    if (reading.series == "Diastolic") return SeriesColor::secondary;
    return SeriesColor::appleHealth;
}

std::string contextText(const Reading& reading) {
    std::string out = reading.context;
    if (!reading.refRange.empty()) out += (out.empty() ? "" : " \u00B7 ") + std::string("ref ") + reading.refRange;
    return out;
}

std::string contextTooltip(const Reading& reading) {
    if (!reading.refRange.empty()) return "Reference in the document: " + reading.refRange;
    return reading.context;
}

}  // namespace zeltara::readings
