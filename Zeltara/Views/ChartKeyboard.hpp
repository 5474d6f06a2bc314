#pragma once

#include <optional>
#include <vector>

#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::trend {

// A keyboard move through the ordered points: by a number of points, or to a position.
struct StepRequest {
    std::optional<long long> by;
    std::optional<long long> to;
};

// The position a step lands on, clamped into the list; none when there are no points.
// It starts from the keyboard point, else from the point nearest to the anchor (the hovered
// point's date, else the selected date), else from one past the end, so that the first
// arrow press lands on the latest point.
std::optional<std::size_t> stepTarget(const std::vector<ChartSeries>& prepared, const std::vector<ChartHover>& ordered,
                                      std::optional<std::size_t> keyIndex, std::optional<zelt::Date> anchor,
                                      StepRequest request);

}  // namespace zeltara::trend
