/*
 * Turns a series of numbers into evenly spaced points scaled between its lowest and highest value.
 */
#include "Zeltara/Views/SparklineGeometry.hpp"

#include <algorithm>

namespace zeltara::sparkline {

std::vector<ScenePoint> points(const std::vector<double>& values, double width, double height) {
    const std::size_t n = values.size();
    if (n < 2) return {};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double low = *lo, span = *hi - *lo;
    const double w = width - 5, h = height - 6;
    std::vector<ScenePoint> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // At 65 × 26 the values 0, 5, 10 land on x 1, 31, 61 and y 23, 13, 3.
        const double x = w * static_cast<double>(i) / static_cast<double>(n - 1) + 1;
        // A zero span would divide by zero.
        const double y = span > 0 ? h * (1 - (values[i] - low) / span) + 3 : height / 2;
        out.push_back({x, y});
    }
    return out;
}

}  // namespace zeltara::sparkline
