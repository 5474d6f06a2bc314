/*
 * Derives new chart series from an existing one, which stays unchanged. bucketed and thinned group
 * the points by calendar unit and share summarised, which reduces each group to one point. rolling
 * gives each point the mean of a trailing window, runs splits the line at long pauses, and
 * withDayRanges adds bars for days whose readings differ. Wherever time order matters, a sorted
 * copy is used, so the points may be stored in any order.
 */
#include "Zeltara/Measurements/ChartSeries.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {
namespace {

// Expects at least one point. A lone point keeps its own date, id, flag and document, and gains
// only the bucket. Several become a new point at the bucket's start: 4, 6 and 11 give the value 7,
// low 4, high 11 and count 3. Flag and document then stay unset, as they belong to single
// readings.
ChartPoint summary(zelt::Date key, zelt::CalendarComponent component, const std::vector<ChartPoint>& points) {
    if (points.size() == 1) {
        ChartPoint only = points.front();
        only.bucket = component;
        return only;
    }
    ChartPoint out;
    out.date = key;
    double sum = 0;
    // A point that is itself a summary brings its own low and high; a plain reading stands in with
    // its value.
    double low = points.front().low.value_or(points.front().value);
    double high = points.front().high.value_or(points.front().value);
    std::int64_t count = 0;
    std::set<std::string> sources;
    for (const ChartPoint& p : points) {
        sum += p.value;
        low = std::min(low, p.low.value_or(p.value));
        high = std::max(high, p.high.value_or(p.value));
        count += p.count;
        if (p.source) sources.insert(*p.source);
    }
    // The mean is taken over the points, each with equal weight, whereas `count` adds up the
    // readings behind them.
    out.value = sum / static_cast<double>(points.size());
    out.low = low;
    out.high = high;
    out.count = count;
    out.unit = points.front().unit;
    // The source is kept only if the first point has one and no other point names a different one;
    // points without a source don't prevent it.
    if (points.front().source && sources.size() == 1) out.source = points.front().source;
    out.bucket = component;
    return out;
}

std::map<zelt::Date, std::vector<ChartPoint>> groupedBy(zelt::CalendarComponent component, const std::vector<ChartPoint>& points) {
    std::map<zelt::Date, std::vector<ChartPoint>> groups;
    for (const ChartPoint& p : points) groups[zelt::calendar::startOf(component, p.date)].push_back(p);
    return groups;
}

ChartSeries summarised(const ChartSeries& series, zelt::CalendarComponent component,
                       const std::map<zelt::Date, std::vector<ChartPoint>>& groups) {
    std::vector<ChartPoint> points;
    points.reserve(groups.size());
    for (const auto& [key, members] : groups) points.push_back(summary(key, component, members));
    return {series.name, series.color, sortedByDate(std::move(points)), series.countNoun, {}};
}

}  // namespace

// Stable, so points of the same instant keep their given order.
std::vector<ChartPoint> sortedByDate(std::vector<ChartPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.date < b.date; });
    return points;
}

ChartSeries ChartSeries::bucketed(zelt::CalendarComponent component) const {
    return summarised(*this, component, groupedBy(component, points));
}

ChartSeries ChartSeries::rolling(double days) const {
    // Callers pass a finite, non-negative window; anything else must not reach the casts below.
    if (!(days >= 0)) days = 0;
    days = std::min(days, 10'000'000.0);
    const std::vector<ChartPoint> sorted = sortedByDate(points);
    const auto window = std::chrono::duration_cast<zelt::Date::duration>(std::chrono::duration<double>(days * 86'400.0));
    const std::string suffix = zelt::numbers::integer(static_cast<std::int64_t>(days)) + "-day average";

    std::vector<ChartPoint> out;
    out.reserve(sorted.size());
    double sum = 0;
    std::size_t oldest = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const ChartPoint& p = sorted[i];
        sum += p.value;
        // Drops points older than the window; one exactly at its edge stays. With 7 days and the
        // values 10, 20 and 30 on days 1, 5 and 9, the last point drops day 1 and averages 20 and
        // 30 to 25, with n = 2. The window is never negative, so the loop stops at point i at the
        // latest and n is at least 1.
        while (sorted[oldest].date < p.date - window) {
            sum -= sorted[oldest].value;
            ++oldest;
        }
        const std::size_t n = i - oldest + 1;
        ChartPoint q = p;
        // The copy needs its own id, or it would share that of the point it came from. The fields
        // cleared below describe a single reading, which an average is not.
        q.id = zelt::uuid::randomBytes();
        q.value = sum / static_cast<double>(n);
        q.count = static_cast<std::int64_t>(n);
        q.low = q.high = std::nullopt;
        q.flag.reset();
        q.docID.reset();
        q.original.reset();
        q.source = p.source ? *p.source + " \u00B7 " + suffix : suffix;
        out.push_back(std::move(q));
    }
    return {name, color, std::move(out), countNoun, {}};
}

ChartSeries ChartSeries::thinned(std::size_t limit) const {
    if (points.size() <= limit) return *this;
    // Having more points than the limit means there is at least one, so both iterators can be
    // dereferenced.
    const auto [earliest, latest] = std::minmax_element(
        points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.date < b.date; });
    const double span = std::chrono::duration<double>(latest->date - earliest->date).count();
    const double weeks = span / 86'400.0 / 7.0;
    zelt::CalendarComponent component =
        weeks > static_cast<double>(limit) ? zelt::CalendarComponent::month : zelt::CalendarComponent::weekOfYear;
    auto groups = groupedBy(component, points);
    // Up to twice the limit is accepted for months, so the result may exceed it. At a limit of
    // 100, monthly data over 20 years makes 240 groups and goes to quarters, about 80.
    if (groups.size() > 2 * limit && component == zelt::CalendarComponent::month) {
        component = zelt::CalendarComponent::quarter;
        groups = groupedBy(component, points);
    }
    return summarised(*this, component, groups);
}

ChartSeries::Runs ChartSeries::runs() const {
    const std::vector<ChartPoint> sorted = sortedByDate(points);
    // Fewer than three points give at most one interval, too little to judge a pause by, so they
    // stay one run, even when empty.
    if (sorted.size() < 3) return {{Run{name, sorted}}, {}};

    std::vector<double> intervals;
    intervals.reserve(sorted.size() - 1);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        intervals.push_back(zelt::calendar::seconds(sorted[i].date) - zelt::calendar::seconds(sorted[i - 1].date));
    }
    std::sort(intervals.begin(), intervals.end());
    // With an even number of intervals this is the upper of the two middle ones.
    const double median = intervals[intervals.size() / 2];
    // A pause must exceed five usual intervals and also 60 days, given here in seconds. Readings
    // every 30 days split after more than 150 days, daily ones only after more than 60.
    const double threshold = std::max(5 * median, 5'184'000.0);

    Runs result;
    Run current{{}, {sorted.front()}};
    const auto closeSolid = [&] {
        // The number is the run's position in the list, so it must be read before the push.
        // `current` is moved from here and needs a new value before its next use.
        current.id = name + "-" + zelt::numbers::integer(static_cast<std::int64_t>(result.solid.size()));
        result.solid.push_back(std::move(current));
    };
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const ChartPoint& a = sorted[i - 1];
        const ChartPoint& b = sorted[i];
        if (zelt::calendar::seconds(b.date) - zelt::calendar::seconds(a.date) > threshold) {
            closeSolid();
            // A gap joins the last point before the pause to the first one after it, so those two
            // points appear in both a solid run and a gap.
            result.gaps.push_back(
                Run{name + "-gap-" + zelt::numbers::integer(static_cast<std::int64_t>(result.gaps.size())), {a, b}});
            current = Run{{}, {b}};
        } else {
            current.points.push_back(b);
        }
    }
    // The last run has no pause after it to close it.
    closeSolid();
    return result;
}

ChartSeries ChartSeries::withDayRanges() const {
    std::map<zelt::Date, std::vector<const ChartPoint*>> days;
    // The local day of each point: readings come mostly in time order, so the day found for one
    // point usually holds the next too, and the time-zone look-up runs about once per day.
    zelt::Date dayStart{};
    zelt::Date dayEnd{};
    std::vector<const ChartPoint*>* day = nullptr;
    for (const ChartPoint& p : points) {
        // Outside the remembered day, including for the first point, the bounds are looked up
        // again. `day` points into a std::map, whose entries stay in place when others are added.
        if (!day || p.date < dayStart || p.date >= dayEnd) {
            dayStart = zelt::calendar::startOfDay(p.date);
            // 30 hours on is inside the next day however long this one is (23 to 25 hours).
            dayEnd = zelt::calendar::startOfDay(dayStart + std::chrono::hours(30));
            day = &days[dayStart];
        }
        day->push_back(&p);
    }

    ChartSeries out = *this;
    // Bars from an earlier call are dropped, so repeated calls don't add them twice.
    out.ranges.clear();
    for (const auto& [start, members] : days) {
        if (members.size() < 2) continue;
        double low = members.front()->value;
        double high = low;
        // The mean instant, as an offset from the first so that the sum cannot overflow.
        double offsets = 0;
        for (const ChartPoint* p : members) {
            low = std::min(low, p->value);
            high = std::max(high, p->value);
            offsets += std::chrono::duration<double>(p->date - members.front()->date).count();
        }
        // Equal readings would make a bar without height, so such a day gets none, just like a day
        // with a single reading.
        if (!(high > low)) continue;
        ChartRange range;
        range.low = low;
        range.high = high;
        range.day = start;
        // The bar stands at the mean time of its readings, not at the start of the day: 08:00,
        // 09:00 and 19:00 give offsets of 0, 1 and 11 hours, a mean of 4, and so 12:00.
        range.date = members.front()->date + std::chrono::duration_cast<zelt::Date::duration>(std::chrono::duration<double>(
                                                 offsets / static_cast<double>(members.size())));
        out.ranges.push_back(range);
    }
    return out;
}

}  // namespace zeltara
