#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt::health {

// What one run of the health import did; `description` is its activity-log line.
struct Result {
    std::string mode = "full";          // "full" or "delta" (a skipped run keeps the chosen mode)
    std::string exportDate;             // the export's own date, ISO
    std::optional<std::string> cutoff;  // first day a delta import rebuilds, "yyyy-MM-dd"
    std::int64_t recordsSeen = 0;       // Record elements with a type and a start date
    std::int64_t samplesAdded = 0;
    std::int64_t daysUpdated = 0;
    std::int64_t workoutsAdded = 0;
    std::int64_t ecgAdded = 0;
    double seconds = 0;
    bool alreadyImported = false;

    std::string description() const;

    bool operator==(const Result&) const = default;
};

}  // namespace zelt::health
