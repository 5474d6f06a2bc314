#pragma once

// The chart of one type of single readings kept as compact rows (a glucose sensor gives a
// hundred thousand a year): the series smooth() gives for the same readings held point by
// point, made in passes over the rows without a point per reading where the grouping averages
// them. Off the GUI thread or on it; reads only.

#include <functional>
#include <vector>

#include "Zeltara/Health/HealthRows.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Measurements/Smoothing.hpp"

namespace zeltara::activity {

// `shell` is the series without points: name, colour, count noun and day ranges.
std::vector<ChartSeries> smoothSamples(const HealthRows& rows, const ChartSeries& shell, Smoothing smoothing);

// Whether the rows' dates never go back.
bool inTimeOrder(const HealthRows& rows);

// The shell with a point for every row.
ChartSeries everyReading(const HealthRows& rows, const ChartSeries& shell);

// The day ranges of `count` points in time order, as ChartSeries::withDayRanges gives them,
// without a second copy of every point: a few thousand at a time, cut between days, handed over
// as copies holding just date and value. `dateAt` and `valueAt` read point i.
std::vector<ChartRange> dayRangesInOrder(std::size_t count, const std::function<zelt::Date(std::size_t)>& dateAt,
                                         const std::function<double(std::size_t)>& valueAt);

}  // namespace zeltara::activity
