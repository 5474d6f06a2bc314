#pragma once

// The one way the backup and the merge copy the library's database: VACUUM INTO while the
// library stays open, so that the copy is one consistent file, then every page of the copy read
// before it is trusted. Used by one thread at a time per connection.

#include <filesystem>
#include <optional>
#include <stop_token>

#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {
class Database;
class LibraryPaths;
}  // namespace zelt

namespace zelt::Backup {

// Copies `db`, the database of the library at `paths`, into the new file `file` and checks every
// page of the copy (quick_check) and its search index (FTS5's own check; a damaged index alone
// is made anew in the copy from its text, SearchIndex). Nothing when the copy is sound; otherwise what kept it from
// being so, the copy removed: damage in whatever guise SQLite tells it (a copy that fails with
// "database or disk is full" on a disk with room, a copy that is itself damaged) as damage
// (DatabaseError::damaged), any other failure (busy, a read error) as it is. Only a disk that
// really has no room for the copy (less free than the database file takes) of a database that
// reads as sound where it is throws, BackupError::diskFull naming `folder`, the folder on that
// disk that the copy was to go into, or temporaryFolderFull where that is not the library's data
// folder. A Stop throws Cancelled.
std::optional<DatabaseError> copyDatabase(Database& db, const LibraryPaths& paths, const std::filesystem::path& file,
                                          const std::filesystem::path& folder, const std::stop_token& stop);

// Whether `db` reads as sound where it is, every page (quick_check): nothing when it does,
// otherwise what the read met, as copyDatabase tells it. For a disk that has no room for a copy:
// only a sound database needs one. A Stop throws Cancelled.
std::optional<DatabaseError> damageWhereItIs(Database& db, const std::stop_token& stop);

}  // namespace zelt::Backup
