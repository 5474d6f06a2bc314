#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Measurements/ChartAnnotation.hpp"
#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Measurements/ReferenceBand.hpp"
#include "Zeltara/Measurements/Smoothing.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"

namespace zeltara {

// A closed range of dates: the horizontal extent of a plot.
struct DateDomain {
    zelt::Date lower;
    zelt::Date upper;

    double seconds() const { return zelt::calendar::seconds(upper) - zelt::calendar::seconds(lower); }
    bool contains(zelt::Date date) const { return lower <= date && date <= upper; }
    bool operator==(const DateDomain&) const = default;
};

// A closed range of values: the vertical extent of a plot.
struct ValueDomain {
    double lower = 0;
    double upper = 1;
    bool operator==(const ValueDomain&) const = default;
};

// What a screen hands a trend chart, apart from its callbacks and the dates it shares.
struct TrendChartInputs {
    std::vector<ChartSeries> series;
    TimeRange range = TimeRange::all;
    double height = 220;
    bool compact = false;
    bool bars = false;
    std::optional<ReferenceBand> band;
    Smoothing smoothing = Smoothing::automatic;
    std::vector<ChartAnnotation> annotations;
    std::optional<DateDomain> xDomainOverride;
    std::optional<std::string> emptyHint;
    bool operator==(const TrendChartInputs&) const = default;
};

// One point of a chart's prepared series, by position: the series, then the point in it.
struct ChartHover {
    std::size_t series = 0;
    std::size_t point = 0;
    bool operator==(const ChartHover&) const = default;
};

}  // namespace zeltara
