#pragma once

// The copy of the library's database that a backup holds: made by VACUUM INTO while the
// library stays open, so that it is one consistent file, then checked before the backup may
// call itself complete. Used by one thread (the backup's).

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "ZeltCore/platform/LockedTemporary.hpp"

namespace zelt {
class Database;
class LibraryPaths;
}  // namespace zelt

namespace zelt::Backup {

// A checked copy in a private staging folder, which goes with it.
struct Snapshot {
    std::unique_ptr<LockedTemporary> staging;
    std::filesystem::path file;
};

// Copies `db`, the database of the library at `paths`, and checks every page of the copy
// (copyDatabase). None where no sound copy could be made, whatever the reason, and the backup
// then holds the database file as it is: a damaged file can make the copy fail in any way (SQLite
// even says "database or disk is full" for some damage), or make a copy that is itself damaged.
// Only a disk that really has no room for the copy (less free than the database's size, or not
// even room for its folder) of a database that reads as sound where it is fails the backup, with
// BackupError::diskFull, or temporaryFolderFull where the copy was staged in the temporary
// folder: a damaged one needs no copy. A Stop throws Cancelled; the staging folder goes on every
// path but success.
std::optional<Snapshot> snapshotOf(Database& db, const LibraryPaths& paths, const std::stop_token& stop);

}  // namespace zelt::Backup
