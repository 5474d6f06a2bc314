#pragma once

// Partial-date functions shared by the clinical lists, and the shared order of
// measurement rows. Stored dates are ISO text that may be partial ("2023", "2023-04",
// "2023-04-09", sometimes with a time); the lists compare them as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"

namespace zelt::Clinical {

// ORDER BY terms for queries over the measurements view.
inline constexpr std::string_view newestFirst =
    "date DESC, (value IS NOT NULL) DESC, COALESCE(at, date || 'T99') DESC, (source = 'document') DESC";
inline constexpr std::string_view oldestFirst =
    "date, (value IS NOT NULL), COALESCE(at, date || 'T99'), (source = 'document')";

// A stored date as local midnight of its day, by the one partial-date rule of
// calendar::partialDay (a year alone stands for 1 July, a year and month for the 15th).
// Nothing when the text holds no integer or the day cannot be represented.
std::optional<Date> day(const std::optional<std::string>& text);

// The earliest of date texts: a partial date wins over a full day only when it is earlier
// and not a coarser form of that day. Texts longer than a full day are ignored.
std::optional<std::string> earliest(const std::vector<std::string>& dates);

}  // namespace zelt::Clinical
