/*
 * Turns an assistant's chart into the series the trend charts draw and the rows their table lists.
 * chartSeries runs first and its result feeds the other functions: orderedUnits and seriesOfUnit
 * split it into one chart per unit, unitCaption names each, and chartReadings pairs it again with
 * the chart it came from. That pairing goes by position, so the series must keep the chart's order
 * and number, and both passes must skip the same points.
 */
#include "Zeltara/Ask/ChatChartData.hpp"

#include <algorithm>
#include <map>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::ask {
namespace {

// Document points carry their own source, which may be absent. Apple Health points get a prefix
// that stays even when the point names no source. For other origins the series label stands in.
std::optional<std::string> pointSource(const zelt::ChatChart::Series& series, const zelt::ChatChart::Point& point) {
    if (series.origin == "document") return point.source;
    if (series.origin == "apple_health") return "Apple Health \u00B7 " + point.source.value_or("");
    return series.label;
}

// Only the first ten characters count, so "2024-03-05T08:30" is read as "2024-03-05". An empty
// result means the point is not plotted.
std::optional<zelt::Date> pointDate(const zelt::ChatChart::Point& point) {
    return Fmt::chartDate(zelt::text::graphemePrefix(point.date, 10));
}

}  // namespace

std::vector<ChartSeries> chartSeries(const zelt::ChatChart& chart) {
    std::map<std::string, int> perOrigin;
    for (const auto& series : chart.series) ++perOrigin[series.origin];
    // One repeated origin switches the whole chart to palette colours: with origins document,
    // document, apple_health, all three series are coloured by index, since origin colours would
    // make the first two alike.
    const bool byPosition = std::any_of(perOrigin.begin(), perOrigin.end(), [](const auto& entry) { return entry.second >= 2; });

    std::vector<ChartSeries> result;
    result.reserve(chart.series.size());
    for (std::size_t index = 0; index < chart.series.size(); ++index) {
        const zelt::ChatChart::Series& series = chart.series[index];
        ChartSeries drawn;
        drawn.name = series.label;
        if (byPosition) {
            drawn.color = SeriesColor::palette[index % SeriesColor::palette.size()];
        } else if (series.origin == "document") {
            drawn.color = SeriesColor::documents;
        } else if (series.origin == "apple_health") {
            drawn.color = SeriesColor::appleHealth;
        } else {
            drawn.color = SeriesColor::secondary;
        }
        drawn.countNoun = "readings";
        for (const auto& point : series.points) {
            const auto date = pointDate(point);
            if (!date) continue;
            ChartPoint plotted;
            plotted.date = *date;
            plotted.value = point.value;
            plotted.count = 1;
            plotted.unit = series.unit;
            plotted.source = pointSource(series, point);
            plotted.docID = point.docID;
            plotted.page = point.page;
            drawn.points.push_back(std::move(plotted));
        }
        // A series is kept even when none of its dates read, because chartReadings matches series
        // by index.
        result.push_back(std::move(drawn));
    }
    return result;
}

std::vector<std::string> orderedUnits(const std::vector<ChartSeries>& series) {
    std::vector<std::string> units;
    for (const auto& one : series) {
        if (one.points.empty()) continue;
        // The first point speaks for the series, as chartSeries gives every point of a series the
        // same unit.
        const std::string& unit = one.points.front().unit;
        if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
    }
    return units;
}

// Asking for the empty unit returns series without a unit together with those without points.
std::vector<ChartSeries> seriesOfUnit(const std::vector<ChartSeries>& series, const std::string& unit) {
    std::vector<ChartSeries> result;
    for (const auto& one : series) {
        const std::string own = one.points.empty() ? std::string() : one.points.front().unit;
        if (own == unit) result.push_back(one);
    }
    return result;
}

// With two units, LDL and HDL in mg/dL give "LDL, HDL (mg/dL)".
std::string unitCaption(const std::vector<ChartSeries>& series, const std::string& unit, std::size_t unitCount) {
    if (unitCount < 2) return unit;
    std::vector<std::string> names;
    for (const auto& one : seriesOfUnit(series, unit)) names.push_back(one.name);
    return zelt::text::join(names, ", ") + " (" + unit + ")";
}

std::vector<Reading> chartReadings(const zelt::ChatChart& chart, const std::vector<ChartSeries>& series) {
    std::vector<Reading> rows;
    std::int64_t next = 0;
    const bool several = chart.series.size() >= 2;
    for (std::size_t index = 0; index < chart.series.size() && index < series.size(); ++index) {
        const zelt::ChatChart::Series& source = chart.series[index];
        const ChartSeries& drawn = series[index];
        std::size_t plotted = 0;
        for (const auto& point : source.points) {
            // The same date test as in chartSeries keeps the two lists in step: if the second of
            // three points has no readable date, the third pairs with drawn point 1.
            if (!pointDate(point)) continue;
            if (plotted >= drawn.points.size()) break;
            const ChartPoint& at = drawn.points[plotted++];
            Reading row;
            // Ids run on across series, so they are unique within the table.
            row.id = next++;
            row.date = at.date;
            row.dateText = Fmt::date(zelt::text::graphemePrefix(point.date, 10));
            row.value = at.value;
            // Only the text is rounded, 0.125 to 0.13; row.value keeps full precision.
            row.valueText = Fmt::number(zelt::numbers::roundHalfAway(at.value, 2));
            row.unit = at.unit;
            row.series = drawn.name;
            row.source = pointSource(source, point).value_or("");
            if (point.docID) row.links.push_back({point.source.value_or("Document"), *point.docID, point.page});
            if (several) row.context = drawn.name;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string dataTableLabel(const std::vector<ChartSeries>& series) {
    std::size_t count = 0;
    // Counts plotted points, not those the chart was given, so the number agrees with the table's
    // rows.
    for (const auto& one : series) count += one.points.size();
    return "Data table \u00B7 " + zelt::text::counted(std::int64_t(count), "value");
}

}  // namespace zeltara::ask
