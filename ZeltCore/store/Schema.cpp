#include "ZeltCore/store/Schema.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::Schema {
namespace {

std::vector<std::string> columnNames(Database& db, const std::string& table) {
    std::vector<std::string> names;
    for (const Row& row : db.query("PRAGMA table_info(" + table + ")", {})) {
        if (auto name = row.string("name")) names.push_back(std::move(*name));
    }
    return names;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Walking steadiness was once stored as a fraction; values above 1 are already percentages,
// so the fix is safe to run again.
constexpr std::string_view walkingSteadinessFix =
    "UPDATE health_samples SET value_num = value_num * 100"
    " WHERE type = 'HKQuantityTypeIdentifierAppleWalkingSteadiness' AND value_num <= 1.0;"
    "UPDATE health_daily SET value = value * 100, min = min * 100, max = max * 100"
    " WHERE type = 'HKQuantityTypeIdentifierAppleWalkingSteadiness' AND value <= 1.0;";

constexpr std::string_view unitFix =
    "UPDATE health_samples SET unit = 'kg/m²' WHERE unit = 'kg/m2';"
    "UPDATE health_daily SET unit = 'kg/m²' WHERE unit = 'kg/m2';"
    "UPDATE health_types SET unit = 'kg/m²' WHERE unit = 'kg/m2';";

// One object of a schema as SQLite keeps it in sqlite_master.
struct SchemaObject {
    std::string type;
    std::string sql;
};

std::map<std::string, SchemaObject> schemaObjects(Database& db) {
    std::map<std::string, SchemaObject> objects;
    for (const Row& row : db.query("SELECT type, name, sql FROM main.sqlite_master", {}))
        objects[row.string("name").value_or("")] = {row.string("type").value_or(""), row.string("sql").value_or("")};
    return objects;
}

// What the script makes, as SQLite keeps it: the script run once on a private in-memory database.
const std::map<std::string, SchemaObject>& scripted() {
    static const std::map<std::string, SchemaObject> objects = [] {
        Database memory(":memory:", false);
        memory.execute(ddl);
        return schemaObjects(memory);
    }();
    return objects;
}

// Whether the migration would change nothing: this version, every table, index and virtual table
// of the script there, every view as the script makes it, and the columns added since. A
// table's text is not compared, as a column added by ALTER TABLE changes it.
bool upToDate(Database& db) {
    if (db.scalar("PRAGMA user_version", {}) != version) return false;
    const std::map<std::string, SchemaObject> found = schemaObjects(db);
    for (const auto& [name, wanted] : scripted()) {
        const auto there = found.find(name);
        if (there == found.end() || there->second.type != wanted.type) return false;
        if (wanted.type == "view" && there->second.sql != wanted.sql) return false;
    }
    const auto documents = columnNames(db, "documents");
    return contains(documents, "duplicate_of") && contains(documents, "about_other") &&
           contains(columnNames(db, "imaging_studies"), "title");
}

}  // namespace

void migrate(Database& db) {
    // An open that finds nothing to change writes nothing: the journal mode is set only where it
    // is another, and the migration runs only where the schema is not this version's. The
    // journal mode cannot change inside a transaction; the script's own first statement then
    // finds it set.
    const std::vector<Row> mode = db.query("PRAGMA journal_mode", {});
    if (mode.empty() || mode.front().string("journal_mode") != "delete") db.execute("PRAGMA journal_mode = DELETE;");
    // One transaction: another connection (the screens' reader, a second writing open) sees the
    // schema before or after, never with its views dropped, and a failure leaves nothing half done.
    // One that changes nothing writes nothing into the file.
    db.transaction([&] {
        if (upToDate(db)) return;
        const std::int64_t old = db.scalar("PRAGMA user_version", {});

        // Samples of the oldest layouts cannot be converted; the next health import refills the table.
        if (old <= 2) db.execute("DROP TABLE IF EXISTS health_samples;");

        // Views are dropped so that the script recreates them in their current form.
        db.execute(
            "DROP VIEW IF EXISTS timeline; DROP VIEW IF EXISTS labs; DROP VIEW IF EXISTS translations; "
            "DROP VIEW IF EXISTS measurements; DROP VIEW IF EXISTS health_daily_named;");

        // Before the script: its timeline view reads imaging_studies.title.
        const auto imaging = columnNames(db, "imaging_studies");
        if (!imaging.empty() && !contains(imaging, "title")) {
            db.execute("ALTER TABLE imaging_studies ADD COLUMN title TEXT;");
        }

        db.execute(ddl);

        const auto documents = columnNames(db, "documents");
        if (!contains(documents, "duplicate_of")) db.execute("ALTER TABLE documents ADD COLUMN duplicate_of TEXT;");
        if (!contains(documents, "about_other")) db.execute("ALTER TABLE documents ADD COLUMN about_other TEXT;");

        if (old <= 4) {
            db.execute(walkingSteadinessFix);
            db.execute(unitFix);
        } else if (old == 5) {
            db.execute(unitFix);
        }

        // Written last: a migration that fails keeps the old version and is repeated on the next open.
        db.execute("PRAGMA user_version = " + numbers::integer(version) + ";");
    });
}

void clearIndex(Database& db) {
    // The search table is dropped and made anew as the script makes it, not emptied row by row:
    // FTS5's delete reads the index, which may be what is damaged (a search that failed), while
    // dropping its tables reads none of its data. One savepoint: no reader sees it missing.
    db.savepoint([&] {
        db.execute("DROP TABLE IF EXISTS search;");
        db.execute(scripted().at("search").sql);
    });
    db.execute(
        "DELETE FROM pages;"
        "DELETE FROM dates;"
        "DELETE FROM events;"
        "DELETE FROM observations;"
        "DELETE FROM conditions;"
        "DELETE FROM medications;"
        "DELETE FROM procedures;"
        "DELETE FROM checkups;"
        "DELETE FROM indexed_records;"
        "DELETE FROM documents;"
        "DELETE FROM imaging_studies;");
}

}  // namespace zelt::Schema
