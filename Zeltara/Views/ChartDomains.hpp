#pragma once

// The trend chart's preparation of its series and the extents of its plot: pure functions of
// the inputs and the current instant, so that they are tested without pixels.

#include <optional>
#include <vector>

#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::trend {

// The series as drawn: bar charts unchanged, otherwise condensed by the smoothing choice.
std::vector<ChartSeries> prepared(const std::vector<ChartSeries>& series, Smoothing smoothing, bool compact,
                                  bool bars);

std::size_t pointCount(const std::vector<ChartSeries>& series);

// The date extent for the points of the series under the period; points outside the period
// widen it rather than being cut off.
DateDomain xDomain(const std::vector<ChartSeries>& series, TimeRange range, bool bars,
                   const PeriodContext& period);

// The value extent, rounded out to whole steps, with room for a nearby reference band.
ValueDomain yDomain(const std::vector<ChartSeries>& series, bool bars, const std::optional<ReferenceBand>& band);

// The domain a plot uses: the override when given, else the computed one.
DateDomain domainInUse(const TrendChartInputs& inputs, const std::vector<ChartSeries>& prepared,
                       const PeriodContext& period);

// Every point of every series in date order; equal dates keep series order, then point order.
std::vector<ChartHover> ordered(const std::vector<ChartSeries>& series);

// The first point whose date is nearest to `to`; none without a date or without points.
std::optional<ChartHover> nearest(std::optional<zelt::Date> to, const std::vector<ChartSeries>& in);

// The point nearest to the fraction x of the domain (0 its start, 1 its end).
std::optional<ChartHover> testPoint(double x, const std::vector<ChartSeries>& series, const DateDomain& domain);

const ChartPoint& pointAt(const std::vector<ChartSeries>& series, ChartHover hover);

}  // namespace zeltara::trend
