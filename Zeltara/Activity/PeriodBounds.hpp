#pragma once

// The text bounds the Apple Health panes compare stored local times with ("2026-05-19T07:36:00+02:00"):
// the period's first day, or "0000" without a start; the custom period's last day followed by
// "T99", which sorts after every time of that day, or "9999" without an end.

#include <string>
#include <string_view>

#include "Zeltara/Measurements/TimeRange.hpp"

namespace zeltara::activity {

struct PeriodBounds {
    std::string start = "0000";
    std::string end = "9999";

    // Whether a stored time (or day) lies within the bounds, comparing texts; open bounds keep
    // everything, also an empty text.
    bool keeps(std::string_view stored) const {
        return (start == "0000" || stored >= start) && (end == "9999" || stored <= end);
    }
    bool operator==(const PeriodBounds&) const = default;
};

// The period a stored raw value names; "1Y" for any other text.
TimeRange periodOf(std::string_view raw);
PeriodBounds boundsOf(TimeRange range, const PeriodContext& context);

// "HH:mm" of a stored local time that has a "T" at its 11th character and at least 16
// characters; empty otherwise.
std::string clockText(std::string_view stored);

}  // namespace zeltara::activity
