/*
 * Finds the schema's FTS5 tables by their stored SQL and sends them FTS5 commands in name order.
 * Checking and rebuilding both look the tables up anew on every call, so nothing is remembered
 * between them.
 */
#include "ZeltCore/store/SearchIndex.hpp"

#include <string>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {

namespace {

// The names of the FTS5 tables of the schema, as SQL identifiers.
std::vector<std::string> fullTextTables(Database& db) {
    std::vector<std::string> names;
    // LIKE ignores ASCII case; the shadow tables behind an index do not match, being stored as
    // plain CREATE TABLE.
    for (const Row& row : db.query("SELECT name FROM main.sqlite_master WHERE type = 'table' AND "
                                   "sql LIKE 'CREATE VIRTUAL TABLE%USING fts5%' ORDER BY name",
                                   {})) {
        // An inner quote is doubled: a"b becomes "a""b".
        std::string quoted = "\"";
        for (const char c : row.string("name").value_or(""))
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        names.push_back(quoted + "\"");
    }
    return names;
}

// FTS5's command `command` on the table `table`, which takes it as a row for its own column.
void fullTextCommand(Database& db, const std::string& table, const char* command) {
    db.run("INSERT INTO " + table + "(" + table + ") VALUES ('" + command + "')", {});
}

}  // namespace

bool SearchIndex::present(Database& db) { return !fullTextTables(db).empty(); }

std::optional<DatabaseError> SearchIndex::damage(Database& db) {
    for (const std::string& table : fullTextTables(db)) {
        try {
            fullTextCommand(db, table, "integrity-check");
        } catch (const DatabaseError& failure) {
            if (failure.damaged()) return failure;
            if (!failure.refusedAWrite()) throw;
            log::write("The full-text index " + table + " could not be checked: the database cannot be written.");
            // None here means unchecked, not sound, and the remaining tables are skipped.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void SearchIndex::rebuild(Database& db) {
    // No transaction is opened here: if one table throws, those after it are not rebuilt.
    for (const std::string& table : fullTextTables(db)) fullTextCommand(db, table, "rebuild");
}

}  // namespace zelt
