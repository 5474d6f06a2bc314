#pragma once

// The number of rows in each reading, for comparing groupings in one line.

#include <cstddef>
#include <vector>

#include "Zeltara/Measurements/ResultGrouping.hpp"

namespace zeltara::test {

inline std::vector<std::size_t> sizes(const std::vector<ReadingGroup>& groups) {
    std::vector<std::size_t> out;
    for (const auto& g : groups) out.push_back(g.size());
    return out;
}

}  // namespace zeltara::test
