#include "ZeltCore/backup/BackupSQL.hpp"

#include <exception>
#include <vector>

#include "ZeltCore/store/Database.hpp"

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
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt::Backup
