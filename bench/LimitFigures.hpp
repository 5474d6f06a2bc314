#pragma once

// Printing a measured figure beside its limit, for the benchmarks that check a goal.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace zelt::bench {

// The value below which `share` of the values lie (0 for none).
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// "what: figure (limit L, met)" on standard output.
inline void limitLine(const std::string& what, const std::string& figure, bool within, const std::string& limit) {
    std::cout << what << ": " << figure << " (limit " << limit << (within ? ", met" : ", NOT met") << ")\n";
}

}  // namespace zelt::bench
