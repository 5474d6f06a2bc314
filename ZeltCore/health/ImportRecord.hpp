#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt::health {

// One row of the health import history: a run that read a usable export (full, delta or
// skipped). Every column but the id may be empty in rows that another version wrote.
struct ImportRecord {
    std::int64_t id = 0;
    std::optional<std::string> file;        // relative to the Medical folder, else the full path
    std::optional<std::int64_t> fileSize;   // bytes
    std::optional<double> fileModified;     // seconds since 1970
    std::optional<std::string> exportDate;  // the export's own date, ISO
    std::optional<std::string> importedAt;  // "yyyy-MM-ddTHH:mm:ssZ"
    std::optional<std::string> mode;        // "full", "delta" or "skipped"
    std::optional<std::string> cutoff;      // first day a delta import rebuilt, "yyyy-MM-dd"
    std::optional<std::int64_t> recordsSeen;
    std::optional<std::int64_t> samplesAdded;  // this and the next three are empty in a skipped run
    std::optional<std::int64_t> daysUpdated;
    std::optional<std::int64_t> workoutsAdded;
    std::optional<std::int64_t> ecgAdded;
    std::optional<double> seconds;  // the run's duration

    bool operator==(const ImportRecord&) const = default;
};

}  // namespace zelt::health
