#pragma once

// The results that a document flagged recently: the latest value of each measurement, kept
// when its printed flag is "high", "low" or "abnormal" and it lies within the past 1,098 days.

#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Measurements/Analyte.hpp"

namespace zeltara::dashboard {

// The dashboard's "recent" window.
inline constexpr long long thirtyDays = 2'592'000;

// The day `seconds` before `now`, as "yyyy-MM-dd" in local time.
std::string dayBefore(zelt::Date now, long long seconds);

// Newest first; analytes of one day keep the model's order.
std::vector<Analyte> flaggedResults(const std::vector<Analyte>& analytes, zelt::Date now);

// "Name, 7.1 %, flagged high on 5 Mar 2026" for a screen reader.
std::string flaggedAccessibleLabel(const Analyte& analyte);

}  // namespace zeltara::dashboard
