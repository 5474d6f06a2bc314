/*
 * Derives the content of the detail pane from the loaded data and the stored choices, without
 * touching widgets. detailModel filters by meal first; the chart, the tiles and the table then
 * work on that filtered data, while the compared measurement is used unfiltered. The remaining
 * functions word the notes and the question around them.
 */
#include "Zeltara/Labs/DetailModel.hpp"

#include "Zeltara/Labs/MealFilters.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::labs {
namespace {

std::vector<ChartPoint> pointsOf(const std::vector<ChartSeries>& series) {
    std::vector<ChartPoint> points;
    for (const ChartSeries& s : series) points.insert(points.end(), s.points.begin(), s.points.end());
    return points;
}

std::optional<ReferenceBand> bandOf(const MetricData& data) {
    return data.oneMealGroup() ? data.reference().band : std::nullopt;
}

}  // namespace

MetricData inPeriod(const MetricData& data, TimeRange range, const PeriodContext& context) {
    return data.only(data.visibleIndices(range, context));
}

DetailModel detailModel(const MetricData& data, const MetricData* compare, const DetailState& state,
                        const std::vector<ChartAnnotation>& events, const PeriodContext& context) {
    DetailModel model;
    model.filtered = data.filtered(state.meals);
    // Stored texts that match no known value fall back to all time here and to automatic smoothing
    // below.
    model.range = TimeRange::fromRawValue(state.rangeRaw).value_or(TimeRange::all);
    model.phrase = model.range.phrase(context);
    const MetricData::ColorBy colorBy =
        state.colorByRaw == "By source" ? MetricData::ColorBy::source : MetricData::ColorBy::meal;
    const Smoothing smoothing = Smoothing::fromRawValue(state.smoothingRaw).value_or(Smoothing::automatic);

    TrendChartInputs& main = model.main;
    main.series = model.filtered.series(model.range, colorBy, context);
    main.range = model.range;
    // While comparing, both charts are 220 high; a single chart gets 300.
    main.height = compare ? 220 : 300;
    main.band = bandOf(model.filtered);
    main.smoothing = smoothing;
    if (state.showEvents) main.annotations = events;
    // The hint comes from the meal-filtered data of all time, so it can name a date outside a
    // period that shows nothing.
    if (const auto latest = model.filtered.latest(); latest && latest->date) {
        main.emptyHint = "The most recent result is from " + Fmt::date(latest->date) + ".";
    }
    model.points = pointsOf(main.series);
    // One series is enough: 30 points are not dense, 31 are.
    for (const ChartSeries& s : main.series) model.dense = model.dense || s.points.size() > 30;

    if (compare) {
        TrendChartInputs second;
        // The comparison is coloured by source whatever the stored choice says.
        second.series = compare->series(model.range, MetricData::ColorBy::source, context);
        second.range = model.range;
        second.height = 220;
        second.band = bandOf(*compare);
        second.smoothing = smoothing;
        // One time axis for both: the comparison's points, then the main chart's.
        std::vector<ChartSeries> both = second.series;
        both.insert(both.end(), main.series.begin(), main.series.end());
        const DateDomain axis = trend::xDomain(both, model.range, false, context);
        // Both charts get the same domain; with separate ones a date would sit at different places
        // in the two.
        main.xDomainOverride = axis;
        second.xDomainOverride = axis;
        model.comparison = std::move(second);
    }

    // The tiles describe only the period: its readings, not the whole history.
    model.period = inPeriod(model.filtered, model.range, context);
    // Needs the period data and the points, which are both filled in above.
    model.tiles = statTiles(model.period, model.points, model.phrase);
    model.readings = model.filtered.readings(model.range, context);
    model.tableName = tableName(model.filtered.name, state.meals);
    model.otherUnitsNote = otherUnitsNote(model.filtered);
    return model;
}

std::optional<std::string> otherUnitsNote(const MetricData& filtered) {
    if (filtered.otherUnits.empty()) return std::nullopt;
    std::int64_t n = 0;
    std::string units;
    // Two mg/dL results and one g/L result beside mmol/L give n = 3 and "mg/dL, g/L", followed by
    // "are listed below but not charted with the mmol/L values."
    for (const MetricData::UnitCount& other : filtered.otherUnits) {
        n += other.count;
        units += (units.empty() ? "" : ", ") + other.unit;
    }
    return zelt::text::counted(n, "result") + " in other units (" + units + ") " +
           (n == 1 ? "is" : "are") + " listed below but not charted with the " +
           (filtered.unit.empty() ? std::string("unitless") : filtered.unit) + " values.";
}

std::optional<std::string> healthNote(const MetricData& data, const std::optional<std::string>& healthDataThrough) {
    for (const ReadingGroup& group : data.groups) {
        // A group is judged by its first reading; an empty group or a missing source counts as not
        // Apple Health.
        const std::string source = group.empty() ? std::string() : group.front().source.value_or("");
        if (!source.starts_with("apple_health")) continue;
        // The export date is the same for every group, so without it there is no point in looking
        // further.
        if (!healthDataThrough) return std::nullopt;
        return "Apple Health data through " + *healthDataThrough +
               " (the last export). Newer readings arrive with the next export.";
    }
    return std::nullopt;
}

std::string askQuestion(const std::string& name) {
    return "Explain the trend of my " + name +
           " results over time and chart it. What do the documents say about it?";
}

}  // namespace zeltara::labs
