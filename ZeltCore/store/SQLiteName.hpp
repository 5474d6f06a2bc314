#pragma once

#include <filesystem>

namespace zelt {

// The path SQLite names the database file `database` by, and its journal, write-ahead log and
// shared-memory file after it: its full path name, symbolic links resolved, so that a database
// reached through a link has them beside the link's target. The path as given where that cannot
// be told (no file there yet).
std::filesystem::path asSQLiteNamesIt(const std::filesystem::path& database);

}  // namespace zelt
