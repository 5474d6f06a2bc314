#include "ZeltCore/backup/BackupSQL.hpp"

#include <vector>

#include "ZeltCore/store/ReadOrNothing.hpp"

namespace zelt::Backup {

std::string sqlQuoted(const std::filesystem::path& path) {
    std::string text;
    for (const char c : path.string()) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text;
}

std::optional<std::string> healthExportDate(Database& db) {
    // On purpose: without a readable import history there is no export date, and the
    // backup or merge goes on without one.
    const std::vector<Row> rows = readOrNothing(db, "SELECT MAX(export_date) d FROM health_imports", {}, nullptr);
    if (rows.empty()) return std::nullopt;
    return rows.front().string("d");
}

}  // namespace zelt::Backup
