#pragma once

// The statistic tiles above a measurement's chart, as data: titles, value lines, captions and
// the flag of the latest result. Pure functions of the period's data and the chart points.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/measurements/MeasurementRow.hpp"
#include "Zeltara/Measurements/ChartPoint.hpp"
#include "Zeltara/Measurements/MetricData.hpp"

namespace zeltara::labs {

struct StatTileContent {
    // How the value line is set: the medium title type, the latest result's large type, or a
    // long printed reference in running text.
    enum class Style { title, large, callout };

    std::string title;
    std::string value;    // empty: the tile shows its title alone
    std::string caption;  // empty: no caption line
    std::optional<std::string> flag;  // the latest result's flag, for its badge
    Style style = Style::title;

    bool operator==(const StatTileContent&) const = default;
};

// A result as text: "5.13 mmol/L", or its text value when it has no number.
std::string resultText(const zelt::MeasurementRow& row);

// The tiles of `period` (the meal-filtered data cut to the period's readings) and the points
// of the main chart's series; `phrase` names the period in running text.
std::vector<StatTileContent> statTiles(const MetricData& period, const std::vector<ChartPoint>& points,
                                       const std::string& phrase);

// Whether a value lies within a band as the "Within target" tile counts it: from the lower
// limit up to and including the upper; below an upper limit alone.
bool withinTarget(double value, const ReferenceBand& band);

}  // namespace zeltara::labs
