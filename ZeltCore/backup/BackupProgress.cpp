/*
 * Thins the progress of loops over manifest entries to one report in fifty.
 */
#include "ZeltCore/backup/BackupProgress.hpp"

#include "ZeltCore/util/Numbers.hpp"

namespace zelt::Backup {

void reportEntry(const Progress& progress, std::string_view label, std::size_t i, std::size_t count) {
    // With 120 entries, positions 0, 50 and 100 report; the rest return here.
    if (i % 50 != 0) return;
    const auto done = static_cast<std::int64_t>(i);
    const auto total = static_cast<std::int64_t>(count);
    reportProgress(progress, done, total,
                   std::string(label) + numbers::integer(done) + "/" + numbers::integer(total) + "…");
}

}  // namespace zelt::Backup
