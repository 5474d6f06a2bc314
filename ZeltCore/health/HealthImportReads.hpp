#pragma once

#include <optional>
#include <string>

namespace zelt {
class Database;
}

// The reads of the health import history that the screens need; each throws DatabaseError
// when its statement fails.
namespace zelt::HealthImportReads {

// The export date of the newest export that was imported (not skipped), as stored.
std::optional<std::string> newestExportDate(Database& db);

// The stored file (relative to the Medical folder) of the import recorded last.
std::optional<std::string> lastImportedFile(Database& db);

}  // namespace zelt::HealthImportReads
