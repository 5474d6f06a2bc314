#pragma once

// What a health import stored, reduced to one digest, and an export with a glucose sensor: for
// the tests that show the import stores the same rows however it writes them.

#include <string>

#include "tests/support/HealthExportBuilder.hpp"

namespace zelt {
class Database;
}

namespace zelt::test {

// SHA-256 of every row of the seven health tables (samples by id with their ids, the others in
// the order of their keys), each value with its kind, doubles bit for bit. The import history
// leaves out the times that the clock and the zip's writing decide (imported_at, seconds,
// file_mtime).
std::string healthTablesDigest(Database& db);

// `days` days of a five-minute glucose sensor (288 readings a day, every tenth with metadata)
// beside a watch's heart rate, two sources of steps, sleep, stand hours, a repeated record,
// a workout with statistics and one ECG recording.
HealthExport glucoseSensorExport(int days);

}  // namespace zelt::test
