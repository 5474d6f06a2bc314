#pragma once

// The backup history file of one library: "backup-history.json" in its data folder. Plain
// functions on files; the controller calls them on the thread pool, never two at once for
// one file.

#include <filesystem>
#include <optional>
#include <vector>

#include "Zeltara/Model/BackupRecord.hpp"

namespace zelt {
class LibraryPaths;
}

namespace zeltara::BackupHistory {

std::filesystem::path fileOf(const zelt::LibraryPaths& paths);

struct Loaded {
    std::vector<BackupRecord> records;
    // Where a file that could not be read was moved, so the next save does not destroy it.
    std::optional<std::filesystem::path> keptAside;

    bool operator==(const Loaded&) const = default;
};

// The records of the file; none when it is missing. A file that is there but cannot be read
// or decoded is renamed "backup-history.corrupt-<UTC stamp>.json" (never replacing another
// file) and the history starts empty.
Loaded load(const std::filesystem::path& file, const zelt::Clock& clock);

// The records of the file as it is now, moving nothing: an empty list when it is missing,
// none when it cannot be read or decoded (another program may be writing it).
std::optional<std::vector<BackupRecord>> read(const std::filesystem::path& file);

// Writes the whole history atomically. Throws FileWriteError.
void save(const std::filesystem::path& file, const std::vector<BackupRecord>& records);

// The record with the latest date; among equal dates the last in the list (appended later).
std::optional<BackupRecord> last(const std::vector<BackupRecord>& records);

}  // namespace zeltara::BackupHistory
