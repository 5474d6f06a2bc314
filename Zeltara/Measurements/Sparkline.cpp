/*
 * Reduces a list of numbers to a shorter one by averaging neighbouring values.
 */
#include "Zeltara/Measurements/Sparkline.hpp"

#include <algorithm>

namespace zeltara::Sparkline {

std::vector<double> condense(const std::vector<double>& values, std::size_t to) {
    const std::size_t count = values.size();
    if (to >= count) return values;
    // Checked before the division by `to` below.
    if (to == 0) return {};
    // Kept fractional so that the segments spread evenly: 10 values to 4 give a step of 2.5 and
    // the segments 0–2, 2–5, 5–7 and 7–10, end excluded.
    const double step = static_cast<double>(count) / static_cast<double>(to);
    std::vector<double> out;
    out.reserve(to);
    for (std::size_t i = 0; i < to; ++i) {
        const auto start = static_cast<std::size_t>(step * static_cast<double>(i));
        auto end = static_cast<std::size_t>(step * static_cast<double>(i + 1));
        // At least one value per segment keeps the divisor above zero, and the cap keeps rounding
        // inside the list.
        end = std::min(std::max(end, start + 1), count);
        double sum = 0;
        for (std::size_t j = start; j < end; ++j) sum += values[j];
        out.push_back(sum / static_cast<double>(end - start));
    }
    return out;
}

}  // namespace zeltara::Sparkline
