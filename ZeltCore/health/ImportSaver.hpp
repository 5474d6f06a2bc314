#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/health/ECG.hpp"
#include "ZeltCore/health/ImportState.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt {
class Database;
}

namespace zelt::health {

// The zip an import read: its path relative to the Medical folder, size and modification time.
struct ExportFile {
    std::string relativePath;
    std::int64_t size = 0;
    double mtime = 0;  // seconds since 1970

    bool operator==(const ExportFile&) const = default;
};

// Writes one read export into the seven health tables; the caller holds the open
// transaction and rolls it back when this throws (DatabaseError, or Cancelled at Stop). Sets
// the counts and the duration of `state.result`; new rows are counted by counting each table
// before and after its inserts.
void saveImport(Database& db, ImportState& state, const std::vector<ECG>& ecgs, const ExportFile& file, Instant start,
                const Clock& clock, std::stop_token stop);

// The metadata of one sample as stored: compact JSON, keys sorted, "/" escaped; nothing when empty.
std::optional<std::string> metadataJSON(const std::map<std::string, std::string>& metadata);

}  // namespace zelt::health
