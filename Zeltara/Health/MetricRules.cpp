/*
 * Turns the catalogue row and the series of one Apple Health type into what its pane shows: units,
 * grouped series, tiles, the sentence under the chart and the menu entries. metricFacts comes
 * first, because its cumulative and sample flags steer the wording and branches of the later
 * functions. The pane hands the tile functions unsmoothed values and gives bucketNote the points
 * that smooth returned. No state is kept here between calls.
 */
#include "Zeltara/Health/MetricRules.hpp"

#include <algorithm>
#include <cmath>

#include "Zeltara/Health/HealthRows.hpp"
#include "Zeltara/Health/HealthValues.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ChartDomains.hpp"

namespace zeltara::activity {
namespace {

struct Stats {
    double mean = 0;
    double lowest = 0;
    double highest = 0;
};

// The mean weighs each point's value equally, while the extremes use a point's own low and high
// where it has them. A point of 60 with low 55 and high 70, followed by a plain 80, gives mean 70,
// lowest 55 and highest 80. No points give zeros, so callers check for empty data first.
Stats statsOf(const std::vector<ChartPoint>& points) {
    Stats stats;
    if (points.empty()) return stats;
    double sum = 0;
    stats.lowest = points.front().low.value_or(points.front().value);
    stats.highest = points.front().high.value_or(points.front().value);
    for (const ChartPoint& point : points) {
        sum += point.value;
        stats.lowest = std::min(stats.lowest, point.low.value_or(point.value));
        stats.highest = std::max(stats.highest, point.high.value_or(point.value));
    }
    stats.mean = sum / static_cast<double>(points.size());
    return stats;
}

// Rounding by unit comes before formatting, so each figure in a tile follows the same precision
// rule.
std::string shown(double value, const std::string& unit) { return Fmt::number(displayRounded(value, unit)); }

std::string dayCaption(const ChartPoint& point, bool sample) {
    std::string text = Fmt::date(zelt::calendar::isoDay(point.date));
    // A time is added only for single readings; a daily value stands for the whole day even if its
    // point carries a time.
    if (sample && point.time) text += ", " + *point.time;
    return text;
}

}  // namespace

MetricFacts metricFacts(std::string_view type, const TypeInfo& info) {
    MetricFacts facts;
    facts.type = std::string(type);
    facts.title = displayName(type, info);
    // BloodPressure is a combined key that stands for two stored types, so members lists both of
    // them.
    if (type == "BloodPressure") facts.members = {std::string(systolic), std::string(diastolic)};
    else facts.members = {std::string(type)};
    if (const zelt::Row* row = infoOf(info, type)) facts.info = *row;
    // The flag is read from the type's own entry, not from facts.info, because infoOf can answer
    // with another type's row, as it does for BloodPressure. A type without its own entry stays
    // not cumulative.
    if (const auto own = info.find(type); own != info.end()) facts.cumulative = own->second.string("kind") == "cumulative";
    facts.sample = facts.info && facts.info->string("measurement") == "sample";
    return facts;
}

// The first point of the first series decides the unit for the whole pane. Without points the
// catalogue row is used, and without a row Fmt::unit gets no unit and has only the type to go by.
std::string displayUnit(const MetricFacts& facts, const std::vector<ChartSeries>& daily) {
    if (!daily.empty() && !daily.front().points.empty()) return Fmt::unit(daily.front().points.front().unit, facts.type);
    return Fmt::unit(facts.info ? facts.info->string("unit") : std::nullopt, facts.type);
}

// Follows the same rule for rows: the first reading decides, and the empty list sends displayUnit
// straight to the catalogue row.
std::string sampleUnit(const MetricFacts& facts, const HealthRows& samples) {
    if (samples.size() > 0) return Fmt::unit(samples.point(0).unit, facts.type);
    return displayUnit(facts, std::vector<ChartSeries>{});
}

// Returns one series for each input series in the same order, so a systolic and diastolic pair
// stays a pair. The input is left untouched.
std::vector<ChartSeries> smooth(const std::vector<ChartSeries>& series, Smoothing smoothing, bool cumulative,
                                TimeRange range, const PeriodContext& period) {
    using zelt::CalendarComponent;
    std::vector<ChartSeries> out;
    out.reserve(series.size());
    for (const ChartSeries& one : series) {
        const std::size_t count = one.points.size();
        switch (smoothing.value()) {
            case Smoothing::automatic:
                if (!cumulative) out.push_back(one.thinned(300));
                else if (count <= 100) out.push_back(one);
                else {
                    // A day bucket would leave more than 100 bars, so it is raised to a week: 365
                    // daily totals come down to a little over 50 bars. Coarser buckets from the
                    // range are used as they are.
                    const CalendarComponent bucket = range.bucket(period);
                    out.push_back(one.bucketed(bucket == CalendarComponent::day ? CalendarComponent::weekOfYear : bucket));
                }
                break;
            case Smoothing::raw: out.push_back(one); break;
            case Smoothing::weekly:
                // A single point has nothing to be averaged with and keeps its exact date and
                // value.
                out.push_back(count < 2 ? one : one.bucketed(CalendarComponent::weekOfYear));
                break;
            case Smoothing::monthly: out.push_back(count < 2 ? one : one.bucketed(CalendarComponent::month)); break;
            // Cumulative types and short series pass unchanged: 8 points stay as they are, 9 go
            // through the 30-day window.
            case Smoothing::rolling: out.push_back(cumulative || count < 9 ? one : one.rolling(30)); break;
        }
    }
    return out;
}

std::optional<DateDomain> combinedDomain(const std::vector<ChartSeries>& series,
                                         const std::vector<ChartSeries>& compare, TimeRange range,
                                         const PeriodContext& period) {
    if (compare.empty()) return std::nullopt;
    ChartSeries all;
    // The points of both lists are pooled into one series, so the domain takes in the main type
    // and the comparison together. If only one side has points, those alone decide it.
    for (const auto* list : {&series, &compare}) {
        for (const ChartSeries& one : *list) all.points.insert(all.points.end(), one.points.begin(), one.points.end());
    }
    // Without a point on either side there is no shared domain, and the charts are left without an
    // override.
    if (all.points.empty()) return std::nullopt;
    return trend::xDomain({all}, range, false, period);
}

namespace {

// The tiles of one series (not blood pressure) from its last point and its figures.
std::vector<SummaryTile> singleTiles(const ChartPoint& last, const Stats& stats, std::size_t count,
                                     const MetricFacts& facts, const std::string& unit, const std::string& phrase) {
    // The caller passes the newest point as last and figures taken from the same series, since
    // nothing is checked here.
    std::vector<SummaryTile> tiles;
    tiles.push_back(
        {"Latest", shown(last.value, unit) + " " + unit, dayCaption(last, facts.sample), SummaryTile::Size::large});
    tiles.push_back({facts.cumulative ? "Average per day" : "Average", shown(stats.mean, unit) + " " + unit, phrase,
                     SummaryTile::Size::medium});
    // A range needs at least two points, so a count of 1 gives just the first two tiles. The
    // caption counts readings for sample types and days otherwise.
    if (count > 1) {
        tiles.push_back(
            {"Lowest \u2013 highest", shown(stats.lowest, unit) + " \u2013 " + shown(stats.highest, unit) + " " + unit,
             Fmt::grouped(std::to_string(count)) + (facts.sample ? " readings" : " days"), SummaryTile::Size::medium});
    }
    return tiles;
}

}  // namespace

std::vector<SummaryTile> summaryTiles(const std::vector<ChartSeries>& daily, const MetricFacts& facts,
                                      const std::string& unit, const std::string& phrase) {
    if (daily.empty() || daily.front().points.empty()) return {};
    const std::vector<ChartPoint>& p = daily.front().points;
    // Exactly two series are read as systolic then diastolic. Any other number is treated as a
    // single type, and only the first series is shown.
    const std::vector<ChartPoint>* d = daily.size() == 2 ? &daily[1].points : nullptr;
    if (!d) return singleTiles(p.back(), statsOf(p), p.size(), facts, unit, phrase);
    std::vector<SummaryTile> tiles;

    // One reading: the last systolic value that has a diastolic partner at the same time.
    SummaryTile latest{"Latest (systolic/diastolic)", {}, {}, SummaryTile::Size::large};
    const ChartPoint* pair = nullptr;
    const ChartPoint* partner = nullptr;
    // Walks back from the newest systolic point and stops at the first whose date equals that of a
    // diastolic point. With systolic values at 08:00 and 20:00 but a diastolic one only at 08:00,
    // the 08:00 pair is shown. Each step searches the diastolic list again, so long lists without
    // matches are the slow case.
    for (auto it = p.rbegin(); it != p.rend() && !pair; ++it) {
        const auto match = std::find_if(d->rbegin(), d->rend(), [&](const ChartPoint& q) { return q.date == it->date; });
        if (match != d->rend()) {
            pair = &*it;
            partner = &*match;
        }
    }
    if (pair) latest.value = shown(pair->value, unit) + "/" + shown(partner->value, unit) + " " + unit;
    else pair = &p.back(), latest.value = shown(pair->value, unit) + "/\u2014 " + unit;
    latest.caption = dayCaption(*pair, facts.sample);
    tiles.push_back(std::move(latest));

    // Each mean covers its whole series, including readings without a partner, so the two sides
    // can rest on different numbers of points.
    const Stats sp = statsOf(p);
    const Stats sd = statsOf(*d);
    tiles.push_back({facts.cumulative ? "Average per day" : "Average",
                     shown(sp.mean, unit) + "/" + shown(sd.mean, unit) + " " + unit, phrase,
                     SummaryTile::Size::medium});
    // The systolic series alone decides whether there is a range tile and which count it shows.
    if (p.size() > 1) {
        const std::string range = shown(sp.lowest, unit) + "\u2013" + shown(sp.highest, unit) + " / " +
                                  shown(sd.lowest, unit) + "\u2013" + shown(sd.highest, unit);
        tiles.push_back({"Lowest \u2013 highest", range + " " + unit,
                         Fmt::grouped(std::to_string(p.size())) + (facts.sample ? " readings" : " days"),
                         SummaryTile::Size::medium});
    }
    return tiles;
}

std::vector<SummaryTile> sampleTiles(const HealthRows& rows, const MetricFacts& facts, const std::string& unit,
                                     const std::string& phrase) {
    if (rows.size() == 0) return {};
    // As statsOf on the rows' points, which have no lowest or highest of their own.
    Stats stats;
    double sum = 0;
    // Both extremes start from a real reading. Starting from zero would make 0 the lowest value of
    // a type whose readings are all positive.
    stats.lowest = stats.highest = rows.value(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double value = rows.value(i);
        sum += value;
        stats.lowest = std::min(stats.lowest, value);
        stats.highest = std::max(stats.highest, value);
    }
    stats.mean = sum / static_cast<double>(rows.size());
    // The last row fills the Latest tile, so the rows must be ordered from oldest to newest. Only
    // this one is turned into a point; the loop reads plain values and builds no list of points.
    return singleTiles(rows.point(rows.size() - 1), stats, rows.size(), facts, unit, phrase);
}

std::string bucketNote(const std::vector<ChartPoint>& points, Smoothing smoothing, const MetricFacts& facts) {
    // A count above 1 marks a point made from several values. The first such point names the
    // period for the whole sentence, and a bucket other than month or quarter is called weekly.
    const auto grouped = std::find_if(points.begin(), points.end(), [](const ChartPoint& p) { return p.count > 1; });
    const bool anyGrouped = grouped != points.end();
    std::string unitWord = "Weekly";
    if (anyGrouped && grouped->bucket == zelt::CalendarComponent::month) unitWord = "Monthly";
    if (anyGrouped && grouped->bucket == zelt::CalendarComponent::quarter) unitWord = "Quarterly";
    const std::string everyReading =
        "Every reading is shown; a bar marks the lowest\u2013highest on days with several readings.";
    std::string text;
    // A cumulative type skips this branch even when rolling is chosen, because smooth leaves its
    // totals as they are. Its ungrouped days then end in the last branch as "Daily totals."
    if (smoothing == Smoothing::rolling && !facts.cumulative) {
        if (facts.sample && !anyGrouped) text = everyReading;
        else if (anyGrouped) text = std::string("30-day rolling average of ") + (facts.sample ? "the readings" : "daily values") + ".";
        else text = "Daily values.";
    } else if (facts.sample && !anyGrouped) {
        text = everyReading;
    } else if (anyGrouped) {
        // For a cumulative type in weekly buckets this starts "Weekly averages of daily totals".
        // The option it names has the same wording as the title in groupingOptions, so the two
        // must be changed together.
        text = unitWord + " averages of " +
               (facts.sample ? "the readings" : facts.cumulative ? "daily totals" : "daily values") +
               " because there are many points \u2014 choose \u201CEvery " + (facts.sample ? "reading" : "day") +
               "\u201D to see each one.";
    } else {
        text = std::string("Daily ") + (facts.cumulative ? "totals" : "values") + ".";
    }
    if (facts.cumulative) {
        text += " Steps and energy use the largest single-device total per day, so iPhone and Watch aren't double-counted.";
    }
    return text + " Hover for exact values; click a point to find it in the table.";
}

std::vector<GroupingOption> groupingOptions(const MetricFacts& facts) {
    // The values are keys: the grouping box looks up the current smoothing by them and sends the
    // chosen one to setSmoothing. Titles can be reworded freely, values cannot.
    std::vector<GroupingOption> options{{"Auto (by period)", "Auto"},
                                        {facts.sample ? "Every reading" : "Every day", "Every reading"},
                                        {"Weekly average", "Weekly average"},
                                        {"Monthly average", "Monthly average"}};
    // Offered only where smooth applies it; for cumulative types the choice would change nothing.
    if (!facts.cumulative) options.push_back({"30-day rolling average", "30-day rolling average"});
    return options;
}

std::optional<std::string> labsName(const MetricFacts& facts, const std::vector<Analyte>& analytes) {
    // Only types measured as single readings or as daily values can have a Labs & Vitals name; a
    // type without a catalogue row has none.
    if (!facts.sample && !(facts.info && facts.info->string("measurement") == "daily")) return std::nullopt;
    // Blood pressure is looked up by its systolic name, other types by their display title. The
    // match is exact, so a renamed title loses the link.
    const std::string name = facts.type == "BloodPressure" ? "Blood pressure systolic" : facts.title;
    const bool listed = std::any_of(analytes.begin(), analytes.end(), [&](const Analyte& a) { return a.name == name; });
    return listed ? std::optional<std::string>(name) : std::nullopt;
}

std::vector<CompareSection> compareSections(std::string_view type, const TypeInfo& info) {
    std::vector<CompareSection> out;
    // Both sections are returned even if one ends up empty, so the caller decides whether to show
    // a heading. Keys keep the order of their group list.
    for (const auto& [title, keys] : {std::pair{"Heart & breathing", &heartGroup()}, std::pair{"Activity", &activityGroup()}}) {
        CompareSection section{title, {}};
        for (const std::string& key : *keys) {
            if (key != type && info.contains(key)) section.keys.push_back(key);
        }
        out.push_back(std::move(section));
    }
    return out;
}

std::string compareLabel(const std::optional<std::string>& compareType, const TypeInfo& info) {
    return compareType ? "vs " + displayName(*compareType, info) : "Compare";
}

}  // namespace zeltara::activity
