#pragma once

// The phone's health export of the sample patient: two years up to the sample's day of heart
// rate and its variability, resting heart rate, steps, exercise minutes, sleep, blood pressure,
// weight, runs, a few heart notifications and a few ECGs.

#include <cstdint>
#include <filesystem>

namespace zelt::sample {

// The export's last day, 2026-11-19 in days since 1970: the day before the sample's day.
inline constexpr std::int64_t exportLastDay = 20776;

// Writes "export.zip" as the phone lays it out; returns the number of Record elements.
std::int64_t writeHealthExport(const std::filesystem::path& zip);

}  // namespace zelt::sample
