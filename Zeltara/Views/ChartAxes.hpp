#pragma once

// Where a trend chart puts its axis marks and what they say.

#include <string>
#include <vector>

#include "Zeltara/Views/ChartTypes.hpp"

namespace zeltara::trend {

// Round values inside the domain, about `about` of them, on a step of 1, 2, 2.5 or 5 × 10ⁿ.
std::vector<double> valueTicks(const ValueDomain& domain, int about);

struct DateTick {
    zelt::Date date;
    std::string label;
    bool operator==(const DateTick&) const = default;
};

// Calendar-aligned marks inside the domain, at most `about` of them where the unit allows:
// years over 1,500 days ("2024"), months over 100 days ("Mar 24"), else days ("5 Mar").
std::vector<DateTick> dateTicks(const DateDomain& domain, int about);

}  // namespace zeltara::trend
