/*
 * Collects the ids with a single query that matches document paths against imported files; a row
 * without an id is skipped.
 */
#include "ZeltCore/store/ImportedLogs.hpp"

#include "ZeltCore/store/Database.hpp"

namespace zelt {

std::set<std::string> importedLogDocuments(Database& db) {
    std::set<std::string> ids;
    for (const Row& row : db.query("SELECT id FROM documents WHERE path IN (SELECT file FROM manual_imports)", {})) {
        if (auto id = row.string("id")) ids.insert(std::move(*id));
    }
    return ids;
}

}  // namespace zelt
