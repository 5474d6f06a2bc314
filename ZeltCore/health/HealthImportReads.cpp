/*
 * Answers two questions about the import history with single-row queries, each giving nothing when
 * no row qualifies.
 */
#include "ZeltCore/health/HealthImportReads.hpp"

#include "ZeltCore/store/Database.hpp"

namespace zelt::HealthImportReads {

// A row whose mode is NULL also fails the <> test; equal export dates go to the higher id.
std::optional<std::string> newestExportDate(Database& db) {
    const std::vector<Row> rows = db.query(
        "SELECT export_date FROM health_imports WHERE mode <> 'skipped' ORDER BY export_date DESC, id DESC LIMIT 1", {});
    if (rows.empty()) return std::nullopt;
    return rows.front().string("export_date");
}

std::optional<std::string> lastImportedFile(Database& db) {
    const std::vector<Row> rows = db.query("SELECT file FROM health_imports ORDER BY id DESC LIMIT 1", {});
    if (rows.empty()) return std::nullopt;
    return rows.front().string("file");
}

}  // namespace zelt::HealthImportReads
