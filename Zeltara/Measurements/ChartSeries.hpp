#pragma once

#include <string>
#include <vector>

#include "Zeltara/Measurements/ChartPoint.hpp"
#include "Zeltara/Measurements/ChartRange.hpp"
#include "Zeltara/Shared/Color.hpp"

namespace zeltara {

// The points in order of date; points of one date keep their order.
std::vector<ChartPoint> sortedByDate(std::vector<ChartPoint> points);

// A named, coloured series of points. Every transform returns a new series and leaves
// this one unchanged.
struct ChartSeries {
    // A stretch of the series: a solid run a chart may join with one line, or a gap run
    // holding the two points around a pause much longer than the series' usual spacing.
    struct Run {
        std::string id;
        std::vector<ChartPoint> points;
        bool operator==(const Run&) const = default;
    };
    struct Runs {
        std::vector<Run> solid;
        std::vector<Run> gaps;
        bool operator==(const Runs&) const = default;
    };

    std::string name;
    Color color;
    std::vector<ChartPoint> points;
    std::string countNoun;
    std::vector<ChartRange> ranges;

    // One point per calendar bucket of the ISO 8601 calendar in the local time zone.
    ChartSeries bucketed(zelt::CalendarComponent component) const;
    // Each point replaced by the mean of the readings of the `days` before it (inclusive).
    ChartSeries rolling(double days) const;
    // The series itself up to `limit` points; otherwise averages per week, month or quarter.
    ChartSeries thinned(std::size_t limit) const;
    Runs runs() const;
    // The series with a range for every day whose readings differ.
    ChartSeries withDayRanges() const;

    bool operator==(const ChartSeries&) const = default;
};

}  // namespace zeltara
