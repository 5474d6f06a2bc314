#pragma once

// The export's type names the importer's tests read and write.

namespace zelt::test {

inline constexpr const char* heartRate = "HKQuantityTypeIdentifierHeartRate";
inline constexpr const char* sleep = "HKCategoryTypeIdentifierSleepAnalysis";

}  // namespace zelt::test
