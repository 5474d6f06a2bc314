#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/health/ECG.hpp"
#include "ZeltCore/health/ImportState.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Clock.hpp"

namespace zelt::health {

// The zip an import read: its path relative to the Medical folder, size and modification time.
struct ExportFile {
    std::string relativePath;
    std::int64_t size = 0;
    double mtime = 0;  // seconds since 1970

    bool operator==(const ExportFile&) const = default;
};

// The id the next row of the import history will take; nothing else writes the history while
// an import runs.
std::int64_t nextImportId(Database& db);

// The first step of saving an import, in the caller's open transaction: clears what the import
// rebuilds (the days from `cutoff`; without one every day and workout, and every sample unless
// `samplesReplaced`, when the import puts a new samples table in place) and returns the id its
// row of the import history will take.
std::int64_t beginImport(Database& db, const std::optional<std::string>& cutoff, bool samplesReplaced);

// Stores one sample, in reading order; a sample whose key is already stored is ignored.
inline constexpr std::string_view sampleInsert =
    "INSERT OR IGNORE INTO health_samples(key, type, source, start_at, end_at, value_num, value_text, unit, "
    "metadata, import_id)\nVALUES (?,?,?,?,?,?,?,?,?,?)";
void sampleArguments(const SampleRow& row, std::int64_t importId, Database::Arguments& arguments);

// Writes the day rows of one read export ("INSERT OR REPLACE INTO health_daily"), one per
// aggregate that has a day, a type and a value, and returns how many were written. In the stage,
// before the last step copies them. Throws DatabaseError, or Cancelled at Stop.
std::int64_t insertDaily(Database& db, const ImportState& state, std::stop_token stop);

// The last step, once the samples and day rows are stored: writes the rest of one read export
// into the health tables and its row of the import history (`importId`, from `beginImport`).
// The caller holds the open transaction and rolls it back when this throws (DatabaseError, or
// Cancelled at Stop). Sets the counts and the duration of `state.result`; new rows are counted
// by counting each table before and after its inserts.
void saveImport(Database& db, ImportState& state, const std::vector<ECG>& ecgs, const ExportFile& file, Instant start,
                const Clock& clock, std::stop_token stop, std::int64_t importId, std::int64_t samplesAdded,
                std::int64_t daysUpdated);

// The metadata of one sample as stored: compact JSON, keys sorted, "/" escaped; nothing when empty.
std::optional<std::string> metadataJSON(const std::map<std::string, std::string>& metadata);

}  // namespace zelt::health
