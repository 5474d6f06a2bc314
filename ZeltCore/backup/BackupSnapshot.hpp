#pragma once

// The copy of the library's database that a backup holds (copyDatabase), in a staging folder of
// its own. Used by one thread (the backup's).

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/store/DatabaseError.hpp"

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
// (copyDatabase). Where no sound copy could be made, whatever the reason, what kept it from
// being made (logged here), and the backup then holds the database file as it is. Only a disk without room for the copy
// (as copyDatabase tells it, or without room even for its folder) of a database that reads as sound fails the backup,
// with BackupError::diskFull, or temporaryFolderFull where the copy was staged in the temporary folder: a damaged one
// needs no copy. A Stop throws Cancelled; the staging folder goes on every path but success.
std::variant<Snapshot, DatabaseError> snapshotOf(Database& db, const LibraryPaths& paths, const std::stop_token& stop);

// Copies of the database of the library at `paths` and of the journal that a writer which
// stopped left beside it, staged as a snapshot is, read as Zelt's open reads such a pair
// (DatabaseCheck: the journal first, then every page of a copy played back), then played back
// themselves: the played-back file, or the damage that read found. A disk without room for the
// copies fails the backup as snapshotOf's does, and a check that cannot be made fails it in
// words. A Stop throws Cancelled; the staging folder goes on every path but success.
std::variant<Snapshot, DatabaseError> playedBackOf(const LibraryPaths& paths, const std::stop_token& stop);

}  // namespace zelt::Backup
