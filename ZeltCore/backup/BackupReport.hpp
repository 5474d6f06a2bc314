#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/backup/BackupNotRestored.hpp"

namespace zelt::Backup {

// The outcome of a verify or a restore.
struct Report {
    std::int64_t restored = 0;
    std::int64_t skippedSame = 0;
    std::vector<std::string> conflicts;  // present with different content, left untouched
    // What a restore could not place, each with why; it placed everything else.
    std::vector<NotRestored> notRestored;
    std::string databaseAction;
    std::int64_t verifiedFiles = 0;
    std::vector<std::string> failedFiles;

    bool operator==(const Report&) const = default;

    // One line: "Restored 3 files, 1 already present, 2 kept as-is because they differ (a, b),
    // 1 not restored (c). Database: …" (the conflict, not restored and database clauses only
    // when there is something to say; names made valid UTF-8, the first five of each).
    std::string description() const;
};

}  // namespace zelt::Backup
