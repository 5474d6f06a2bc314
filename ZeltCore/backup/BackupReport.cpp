#include "ZeltCore/backup/BackupReport.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt::Backup {

std::string Report::description() const {
    std::string text = "Restored " + text::counted(restored, "file") + ", " + numbers::integer(skippedSame) +
                       " already present";
    if (!conflicts.empty()) {
        text += ", " + numbers::integer(static_cast<std::int64_t>(conflicts.size())) +
                " kept as-is because they differ (";
        const std::size_t shown = std::min<std::size_t>(conflicts.size(), 5);
        for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + conflicts[i];
        if (conflicts.size() > shown) text += "…";
        text += ")";
    }
    if (!databaseAction.empty()) text += ". Database: " + databaseAction;
    return text + ".";
}

}  // namespace zelt::Backup
