#include "ZeltCore/backup/BackupSQL.hpp"

#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt::Backup {

std::string sqlQuoted(const std::filesystem::path& path) {
    std::string text;
    for (const char c : path.string()) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text;
}

std::optional<std::string> healthExportDate(Database& db) {
    try {
        const std::vector<Row> rows = db.query("SELECT MAX(export_date) d FROM health_imports", {});
        if (rows.empty()) return std::nullopt;
        return rows.front().string("d");
    } catch (const DatabaseError&) {
        // On purpose: without a readable import history there is no export date, and the
        // backup or merge goes on without one.
        return std::nullopt;
    }
}

}  // namespace zelt::Backup
