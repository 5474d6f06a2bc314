#pragma once

#include <string_view>

namespace zelt {

class Database;

// The library database's schema: one DDL script, its version and its migration.
namespace Schema {

inline constexpr int version = 6;

// The whole schema script, beginning with "PRAGMA journal_mode = DELETE;".
extern const std::string_view ddl;

// Brings a writable database to `version` and runs `ddl`. Throws DatabaseError.
void migrate(Database& db);

// Empties the rebuildable index tables and the imaging studies; no transaction of its own.
void clearIndex(Database& db);

}  // namespace Schema
}  // namespace zelt
