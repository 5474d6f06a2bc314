#pragma once

// SQL blocks shared by the backup's creation and its merge restore.

#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::Backup {

// A file path as an SQL text literal's contents: every single quote doubled.
std::string sqlQuoted(const std::filesystem::path& path);

// "SELECT MAX(export_date) d FROM health_imports" as text; nothing when it is NULL, or when it
// fails (its message then in `failures`, when given).
std::optional<std::string> healthExportDate(Database& db, ReadFailures* failures = nullptr);

}  // namespace zelt::Backup
