#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Zeltara/Measurements/Calendar.hpp"

namespace zeltara::clinical {

// A stored (possibly partial) date as an instant, as the clinical lists read it: only the
// first ten characters count; a year alone is 1 July, a year and month the 15th, at local
// midnight.
std::optional<Date> day(const std::optional<std::string>& text);

// The newest-first order of rows of the measurements view: newest date first; on one date
// valued rows first, then the later time of day (a row without one counts as the end of its
// day), then document rows first.
inline constexpr std::string_view newestFirst =
    "date DESC, (value IS NOT NULL) DESC, COALESCE(at, date || 'T99') DESC, (source = 'document') DESC";

}  // namespace zeltara::clinical
