#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelt::Backup {

// The outcome of a verify or a restore.
struct Report {
    std::int64_t restored = 0;
    std::int64_t skippedSame = 0;
    std::vector<std::string> conflicts;  // present with different content, left untouched
    std::string databaseAction;
    std::int64_t verifiedFiles = 0;
    std::vector<std::string> failedFiles;

    bool operator==(const Report&) const = default;

    // One line: "Restored 3 files, 1 already present, 2 kept as-is because they differ (a, b).
    // Database: …" (the conflict and database clauses only when there is something to say).
    std::string description() const;
};

}  // namespace zelt::Backup
