#pragma once

// The order of the desktop's file browser: the user's locale, letter case only as a
// tie-breaker, and runs of digits compared by value ("2" before "10").

#include <string_view>

namespace zelt::text {

// Negative, zero or positive. Zero only for texts that are the same after NFC, so the
// order is total and sorting is stable across runs.
int localizedStandardCompare(std::string_view a, std::string_view b);

// For std::sort and ordered containers.
struct LocalizedStandardLess {
    bool operator()(std::string_view a, std::string_view b) const { return localizedStandardCompare(a, b) < 0; }
};

}  // namespace zelt::text
