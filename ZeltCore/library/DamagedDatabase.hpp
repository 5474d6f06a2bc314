#pragma once

#include <filesystem>
#include <optional>

#include "ZeltCore/util/Clock.hpp"

namespace zelt {

class LibraryPaths;

// The way forward from a library database that cannot be read (damaged, or not a database at
// all). The record files are the source of truth, so the index can be made anew from them: the
// database is kept beside where it was under another name ("health.damaged-<UTC time>.sqlite",
// see datedName), with its journal, write-ahead log and shared-memory files, which belong to
// it, and the next writing open makes a new database and rebuilds the whole index from the
// record files (Rebuilder::requestOnNextOpen) before the application's scan. Nothing is deleted.
// What lives only in the database is not in the new one: the Apple Health tables (until the
// export is imported again) and the readings of imported measurement logs (until each log is
// imported again).
//
// Threads: any thread; the library's lock (LibraryLock) is held alone while the files move, so
// no other process has the library open meanwhile.
class DamagedDatabase final {
public:
    // Sets the database aside and returns where it is kept now; none when there was no database
    // file (only companions, or nothing). Throws SetAsideError in words, everything left as it
    // was, when another process has the library open or the data folder cannot be written.
    static std::optional<std::filesystem::path> setAside(const LibraryPaths& paths, const Clock& clock);
};

}  // namespace zelt
