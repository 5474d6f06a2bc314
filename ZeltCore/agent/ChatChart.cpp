/*
 * Checks a chart's values before they are written as JSON.
 */
#include "ZeltCore/agent/ChatChart.hpp"

#include <algorithm>
#include <cmath>

namespace zelt {

// A chart without series or points counts as finite.
bool ChatChart::isFinite() const {
    return std::all_of(series.begin(), series.end(), [](const Series& one) {
        return std::all_of(one.points.begin(), one.points.end(),
                           [](const Point& point) { return std::isfinite(point.value); });
    });
}

}  // namespace zelt
