#include "ZeltCore/backup/BackupSQL.hpp"

#include <vector>

#include "ZeltCore/store/ReadOrNothing.hpp"

namespace zelt::Backup {

std::string sqlQuoted(const std::filesystem::path& path) {
    std::string text;
    for (const char c : path.string()) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text;
}

std::optional<std::string> healthExportDate(Database& db, ReadFailures* failures) {
    // Without a readable import history a backup goes on without an export date: its health
    // data is then never taken over a library's. The merge passes `failures` and decides.
    const std::vector<Row> rows = readOrNothing(db, "SELECT MAX(export_date) d FROM health_imports", {}, failures);
    if (rows.empty()) return std::nullopt;
    return rows.front().string("d");
}

}  // namespace zelt::Backup
