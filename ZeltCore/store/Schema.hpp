#pragma once

#include <string_view>

namespace zelt {

class Database;

// The library database's schema: one DDL script, its version and its migration.
namespace Schema {

// 7 added the index's stamps of the record files (indexed_records): a library indexed before has
// none, so its next scan indexes every record again once.
inline constexpr int version = 7;

// The whole schema script, beginning with "PRAGMA journal_mode = DELETE;".
extern const std::string_view ddl;

// Brings a writable database to `version` and runs `ddl`; writes nothing into one that is so
// already. Throws DatabaseError.
void migrate(Database& db);

// Empties the rebuildable index tables and the imaging studies, the search table without reading
// its index (made anew); no transaction of its own.
void clearIndex(Database& db);

}  // namespace Schema
}  // namespace zelt
