#pragma once

// The watch's heart-rate variability readings, the day's exercise minutes and the few heart
// notifications of the sample patient's health export.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelt::sample {

using Metadata = std::vector<std::pair<std::string, std::string>>;

// Writes one Record of the watch: type, unit, start and end in seconds since 1970, value and
// its metadata entries.
using WatchRecordWriter = std::function<void(const std::string& type, const std::string& unit, std::int64_t start,
                                             std::int64_t end, const std::string& value, const Metadata& metadata)>;

// The records of day `number` (days since 1970) whose local midnight is `midnight`, of a day
// on which the patient ran `runMinutes` (0 when he did not run) at six in the evening;
// `progress` runs from 0 on the export's first day to 1 on its last.
void writeHeartRecords(std::int64_t number, std::int64_t midnight, double progress, int runMinutes,
                       const WatchRecordWriter& write);

}  // namespace zelt::sample
