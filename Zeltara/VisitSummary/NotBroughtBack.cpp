/*
 * Lists, as lines for the user, the data that must be imported again because the record files do
 * not restore it. Measurement logs come from a query on the documents table, Apple Health exports
 * from the importer's own list of pending ones.
 */
#include "Zeltara/VisitSummary/NotBroughtBack.hpp"

#include <filesystem>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"

namespace zeltara::visitsummary {

std::vector<std::string> notBroughtBack(zelt::Library& library) {
    std::vector<std::string> lines;
    const auto rows = zelt::readOrNothing(
        library.db(),
        "SELECT path FROM documents WHERE status != 'missing' AND path NOT IN (SELECT file FROM manual_imports) "
        "ORDER BY path",
        {}, nullptr);
    for (const zelt::Row& row : rows) {
        const auto path = row.string("path");
        // The query returns every present document without an import; only those the table import
        // can inspect are measurement logs.
        if (!path || !zelt::TableImport::canInspect(*path)) continue;
        lines.push_back(*path +
                        ": the readings of a measurement log; import it again in Zelt (select it in "
                        "Documents, then Import\u2026).");
    }
    // Only read: the importer is asked which exports its history lacks.
    zelt::AppleHealthImporter health(library);
    for (const std::filesystem::path& zip : health.pendingExports()) {
        std::error_code error;
        // The error code keeps a failure from throwing; the line then shows the export's full path
        // instead of the relative one.
        const std::filesystem::path relative = std::filesystem::relative(zip, library.paths().root(), error);
        lines.push_back((error ? zip : relative).generic_string() +
                        ": Apple Health data; import it again in Zelt (Activity, then Import export.zip\u2026).");
    }
    return lines;
}

}  // namespace zeltara::visitsummary
