#pragma once

// The shared time axis of the medication timeline: its domain, positions on it and its ticks.

#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::clinical {

// A closed range of instants, lower end to upper end.
struct TimelineDomain {
    zelt::Date lower;
    zelt::Date upper;
    bool operator==(const TimelineDomain&) const = default;
};

// x(d) = width × (d − lower) / (upper − lower); 0 for an empty domain.
double xPosition(const TimelineDomain& domain, zelt::Date date, double width);

struct TimelineTick {
    zelt::Date date;
    std::string label;
    bool operator==(const TimelineTick&) const = default;
};
// Year ticks (every 1, 2 or 5 years) above 1.6 years, otherwise month ticks ("Feb 24"), in
// ascending order, in the local calendar.
std::vector<TimelineTick> ticks(const TimelineDomain& domain);

}  // namespace zeltara::clinical
