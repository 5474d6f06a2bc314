#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelt::health {

// What one run of the health import did; `description` is its activity-log line.
struct Result {
    std::string mode = "full";          // "full" or "delta" (a skipped run keeps the chosen mode)
    std::string exportDate;             // the export's own date, ISO
    std::optional<std::string> cutoff;  // first day a delta import rebuilds, "yyyy-MM-dd"
    std::int64_t recordsSeen = 0;       // Record elements with a type and a start date
    std::int64_t samplesAdded = 0;      // in a full import, every sample it stored
    std::int64_t samplesReplaced = 0;   // the samples stored before a full import, which it replaced
    std::int64_t daysUpdated = 0;
    std::int64_t workoutsAdded = 0;
    std::int64_t ecgAdded = 0;
    std::int64_t ecgKept = 0;  // recordings stored before the run, which it keeps
    double seconds = 0;
    bool alreadyImported = false;

    // How a line writes its counts and the export's date.
    struct Writing {
        std::function<std::string(std::int64_t)> count;
        std::function<std::string(const std::string&)> date;
    };

    // With plain digits and the date as stored.
    std::string description() const;
    std::string description(const Writing& writing) const;

    bool operator==(const Result&) const = default;
};

}  // namespace zelt::health
