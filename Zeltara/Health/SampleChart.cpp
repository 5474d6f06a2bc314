#include "Zeltara/Health/SampleChart.hpp"

#include <algorithm>

namespace zeltara::activity {
namespace {

using zelt::CalendarComponent;

// The start of the bucket after the one that starts at `start`: a step longer than any bucket
// of its kind and shorter than two.
zelt::Date nextBucket(CalendarComponent component, zelt::Date start) {
    // 30 hours on is inside the next day however long this one is (23 to 25 hours).
    if (component == CalendarComponent::day) return zelt::calendar::startOfDay(start + std::chrono::hours(30));
    const int days = component == CalendarComponent::weekOfYear ? 8 : component == CalendarComponent::month ? 32 : 93;
    return zelt::calendar::startOf(component, start + std::chrono::hours(24 * days));
}

// Calls `group(first, end, key)` for each run of rows in one bucket; rows in time order.
template <typename Group>
void eachBucket(const HealthRows& rows, CalendarComponent component, Group group) {
    std::size_t first = 0;
    zelt::Date key{}, end{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const zelt::Date date = rows.date(i);
        if (i == 0 || date >= end) {
            if (i > 0) group(first, i, key);
            first = i;
            key = zelt::calendar::startOf(component, date);
            end = nextBucket(component, key);
        }
    }
    if (rows.size() > 0) group(first, rows.size(), key);
}

// The averages per bucket, as ChartSeries::bucketed makes them from the same points: a lone
// reading stays as it is; several give their mean, lowest and highest at the bucket's start, with
// their unit and, when they all share one, their source.
ChartSeries bucketedRows(const HealthRows& rows, const ChartSeries& shell, CalendarComponent component) {
    ChartSeries out{shell.name, shell.color, {}, shell.countNoun, {}};
    eachBucket(rows, component, [&](std::size_t first, std::size_t end, zelt::Date key) {
        if (end - first == 1) {
            ChartPoint only = rows.point(first);
            only.bucket = component;
            out.points.push_back(std::move(only));
            return;
        }
        ChartPoint point;
        point.date = key;
        double sum = 0;
        double low = rows.value(first);
        double high = low;
        bool oneSource = true;
        for (std::size_t i = first; i < end; ++i) {
            const double value = rows.value(i);
            sum += value;
            low = std::min(low, value);
            high = std::max(high, value);
            oneSource = oneSource && rows.pointSourceOf(i) == rows.pointSourceOf(first);
        }
        const ChartPoint firstPoint = rows.point(first);
        point.value = sum / static_cast<double>(end - first);
        point.low = low;
        point.high = high;
        point.count = static_cast<std::int64_t>(end - first);
        point.unit = firstPoint.unit;
        if (oneSource) point.source = firstPoint.source;
        point.bucket = component;
        out.points.push_back(std::move(point));
    });
    return out;
}

// As ChartSeries::thinned: every reading up to `limit`, otherwise averages per week, or per
// month over a long span, or per quarter when months are still too many.
ChartSeries thinnedRows(const HealthRows& rows, const ChartSeries& shell, std::size_t limit) {
    if (rows.size() <= limit) return everyReading(rows, shell);
    const double span = std::chrono::duration<double>(rows.date(rows.size() - 1) - rows.date(0)).count();
    const double weeks = span / 86'400.0 / 7.0;
    CalendarComponent component = weeks > static_cast<double>(limit) ? CalendarComponent::month : CalendarComponent::weekOfYear;
    if (component == CalendarComponent::month) {
        std::size_t months = 0;
        eachBucket(rows, component, [&](std::size_t, std::size_t, zelt::Date) { ++months; });
        if (months > 2 * limit) component = CalendarComponent::quarter;
    }
    return bucketedRows(rows, shell, component);
}

}  // namespace

bool inTimeOrder(const HealthRows& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows.date(i) < rows.date(i - 1)) return false;
    }
    return true;
}

ChartSeries everyReading(const HealthRows& rows, const ChartSeries& shell) {
    ChartSeries out = shell;
    out.points.clear();
    out.points.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) out.points.push_back(rows.point(i));
    return out;
}

std::vector<ChartSeries> smoothSamples(const HealthRows& rows, const ChartSeries& shell, Smoothing smoothing) {
    const std::size_t count = rows.size();
    // Rows out of time order (stored times with different offsets) take the series' own way.
    if (!inTimeOrder(rows) && smoothing != Smoothing::raw) {
        const ChartSeries all = everyReading(rows, shell);
        switch (smoothing.value()) {
            case Smoothing::automatic: return {all.thinned(300)};
            case Smoothing::weekly: return {count < 2 ? all : all.bucketed(CalendarComponent::weekOfYear)};
            case Smoothing::monthly: return {count < 2 ? all : all.bucketed(CalendarComponent::month)};
            case Smoothing::rolling: return {count < 9 ? all : all.rolling(30)};
            case Smoothing::raw: break;
        }
        return {all};
    }
    switch (smoothing.value()) {
        case Smoothing::automatic: return {thinnedRows(rows, shell, 300)};
        case Smoothing::raw: return {everyReading(rows, shell)};
        case Smoothing::weekly:
            return {count < 2 ? everyReading(rows, shell) : bucketedRows(rows, shell, CalendarComponent::weekOfYear)};
        case Smoothing::monthly:
            return {count < 2 ? everyReading(rows, shell) : bucketedRows(rows, shell, CalendarComponent::month)};
        case Smoothing::rolling:
            return {count < 9 ? everyReading(rows, shell) : everyReading(rows, shell).rolling(30)};
    }
    return {everyReading(rows, shell)};
}

std::vector<ChartRange> dayRangesInOrder(std::size_t count, const std::function<zelt::Date(std::size_t)>& dateAt,
                                         const std::function<double(std::size_t)>& valueAt) {
    constexpr std::size_t chunkSize = 4096;
    std::vector<ChartRange> ranges;
    ChartSeries chunk;
    chunk.points.reserve(chunkSize + 64);
    const auto flush = [&] {
        const ChartSeries ranged = chunk.withDayRanges();
        ranges.insert(ranges.end(), ranged.ranges.begin(), ranged.ranges.end());
        chunk.points.clear();
    };
    zelt::Date dayEnd{};
    for (std::size_t i = 0; i < count; ++i) {
        const zelt::Date date = dateAt(i);
        if (chunk.points.empty() || date >= dayEnd) {
            if (chunk.points.size() >= chunkSize) flush();
            dayEnd = nextBucket(CalendarComponent::day, zelt::calendar::startOfDay(date));
        }
        ChartPoint light;
        light.date = date;
        light.value = valueAt(i);
        chunk.points.push_back(std::move(light));
    }
    if (!chunk.points.empty()) flush();
    return ranges;
}

}  // namespace zeltara::activity
