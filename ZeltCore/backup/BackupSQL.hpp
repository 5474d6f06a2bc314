#pragma once

// SQL blocks shared by the backup's creation and its merge restore.

#include <filesystem>
#include <optional>
#include <string>

namespace zelt {
class Database;
}

namespace zelt::Backup {

// A file path as an SQL text literal's contents: every single quote doubled.
std::string sqlQuoted(const std::filesystem::path& path);

// "SELECT MAX(export_date) d FROM health_imports" as text; nothing when it fails or is NULL.
std::optional<std::string> healthExportDate(Database& db);

}  // namespace zelt::Backup
