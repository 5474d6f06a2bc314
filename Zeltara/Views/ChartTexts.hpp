#pragma once

// The words of the trend chart: the tooltip, the spoken descriptions, the summary, the empty
// state and the unit caption.

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::trend {

// A point's date as the tooltip shows it and the screen reader says it, by its bucket.
std::string dateText(const ChartPoint& point);

// The screen reader's text for a point; "3 of 12" at the end when both are given.
std::string spoken(const std::vector<ChartSeries>& prepared, ChartHover hover,
                   std::optional<std::size_t> position = std::nullopt, std::optional<std::size_t> of = std::nullopt);

// One sentence describing the whole chart.
std::string accessibilitySummary(const std::vector<ChartSeries>& prepared, TimeRange range,
                                 const PeriodContext& period);

// What the chart wires up, which decides the tooltip's hint.
struct TooltipContext {
    bool compact = false;
    bool keyboardPoint = false;  // the tooltip shows the keyboard point, not a hovered one
    bool canOpen = false;        // the screen gave an action that opens a point's document
    bool selectionConnected = false;
};

struct TooltipContent {
    std::string value;
    std::string unit;
    std::optional<std::string> flag;
    std::string dateLine;
    std::optional<std::string> context;
    std::optional<std::string> average;
    std::optional<std::string> original;
    std::optional<std::string> reference;
    std::string seriesLabel;
    Color seriesColor;
    std::optional<std::string> hint;
    bool operator==(const TooltipContent&) const = default;
};

TooltipContent tooltipContent(const std::vector<ChartSeries>& prepared, ChartHover hover,
                              const TooltipContext& context);

// The left edge of a tooltip of `tooltipWidth` beside a point at `pointX`: to its right up
// to 55 % of the overlay's width, to its left beyond.
double tooltipLeft(double pointX, double overlayWidth, double tooltipWidth);

// The empty state's message for the period.
std::string emptyMessage(TimeRange range, const PeriodContext& period);

// The unit of the newest point (the earlier point on a tie); none when empty.
std::optional<std::string> unitCaption(const std::vector<ChartSeries>& prepared);

}  // namespace zeltara::trend
