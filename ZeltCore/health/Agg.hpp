#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>

namespace zelt::health {

// The readings of one day and type.
struct Agg {
    double sum = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    std::int64_t count = 0;
    std::string unit;                                    // the last reading's unit
    std::map<std::string, double, std::less<>> bySource;  // totals per source

    void add(double value, std::string_view valueUnit, std::string_view source);

    bool operator==(const Agg&) const = default;
};

}  // namespace zelt::health
