#pragma once

#include <cstddef>
#include <vector>

namespace zeltara::Sparkline {

// Shrinks a history to `to` values: a list that already fits is returned unchanged, otherwise
// each value is the mean of one of `to` consecutive, nearly equal segments.
std::vector<double> condense(const std::vector<double>& values, std::size_t to);

}  // namespace zeltara::Sparkline
