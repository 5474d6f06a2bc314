#pragma once

// Partial-date functions shared by the clinical lists, and the shared order of
// measurement rows. Stored dates are ISO text that may be partial ("2023", "2023-04",
// "2023-04-09", sometimes with a time); the lists compare them as text.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::Clinical {

using Date = std::chrono::system_clock::time_point;

// ORDER BY terms for queries over the measurements view.
inline constexpr std::string_view newestFirst =
    "date DESC, (value IS NOT NULL) DESC, COALESCE(at, date || 'T99') DESC, (source = 'document') DESC";
inline constexpr std::string_view oldestFirst =
    "date, (value IS NOT NULL), COALESCE(at, date || 'T99'), (source = 'document')";

// A stored date as local midnight of its day, by the one partial-date rule of
// calendar::partialDay (a year alone stands for 1 July, a year and month for the 15th).
// Nothing when the text holds no integer or the day is outside the clock's range.
std::optional<Date> day(const std::optional<std::string>& text);

// The full day ("yyyy-MM-dd", local time) `months` months before `date`, the day of the
// month clamped to the end of a shorter month.
std::string cutoff(int months, Date date);

// The local calendar day of an instant as "yyyy-MM-dd".
std::string isoDay(Date date);

// The earliest of date texts: a partial date wins over a full day only when it is earlier
// and not a coarser form of that day. Texts longer than a full day are ignored.
std::optional<std::string> earliest(const std::vector<std::string>& dates);

// Calendar arithmetic in local time; nothing when the result cannot be computed.
enum class CalendarUnit { day, week, month };
std::optional<Date> adding(Date date, long long count, CalendarUnit unit);

}  // namespace zelt::Clinical
