#pragma once

#include <string>

struct sqlite3;

namespace zelt {

// The connection's last error code (extended). A write refused because the database file was
// moved, deleted or replaced under the connection is told as SQLITE_READONLY_DBMOVED also where
// SQLite passes on only "read-only" (a write through the full-text table does). A file the
// connection's VFS kept SQLite from (ConnectionVFS: a super-journal a journal names) is damage,
// SQLITE_CORRUPT, as the message below says. Called with the connection's lock held, as the
// code belongs to the last call made on it.
int sqliteErrorCode(sqlite3* handle);

// The connection's last error in words (`text`, SQLite's message by default), with advice where
// SQLite's own words mislead; for a file the VFS kept SQLite from, the journal's damage
// (DatabaseError::companionDamaged). Called with the connection's lock held, as above.
std::string sqliteErrorMessage(sqlite3* handle);
std::string sqliteErrorMessage(sqlite3* handle, const std::string& text);

}  // namespace zelt
