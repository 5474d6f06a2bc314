#pragma once

#include <string>

struct sqlite3;

namespace zelt {

// The connection's last error in words, with advice where SQLite's own words mislead.
// Called with the connection's lock held, as the message belongs to the last call made on it.
std::string sqliteErrorMessage(sqlite3* handle);

}  // namespace zelt
