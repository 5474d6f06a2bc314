#include "ZeltCore/health/ImportShadow.hpp"

#include <limits>
#include <utility>

#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::health {
namespace {

constexpr std::string_view live = "health_samples";
constexpr const char* sampleColumns = "key, type, source, start_at, end_at, value_num, value_text, unit, metadata";

// `sql` with the name it gives right after `keyword` ("CREATE TABLE ", "CREATE INDEX ", " ON ")
// changed from `from` to `to`, quoted as it was; nothing when it gives no such name there.
std::optional<std::string> retargeted(std::string_view sql, std::string_view keyword, std::string_view from,
                                      std::string_view to) {
    for (const bool quoted : {false, true}) {
        const std::string name = quoted ? "\"" + std::string(from) + "\"" : std::string(from);
        const std::string pattern = std::string(keyword) + name;
        const std::size_t at = sql.find(pattern);
        if (at == std::string_view::npos) continue;
        const std::size_t end = at + pattern.size();
        if (end < sql.size() && sql[end] != '(' && sql[end] != ' ' && sql[end] != '\n') continue;  // a longer name
        std::string result(sql);
        result.replace(at + keyword.size(), name.size(), quoted ? "\"" + std::string(to) + "\"" : std::string(to));
        return result;
    }
    return std::nullopt;
}

std::int64_t rowsOf(Database& db, std::string_view table) {
    return db.scalar("SELECT COUNT(*) FROM main." + std::string(table), {});
}

bool exists(Database& db, std::string_view table) {
    return db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?",
                     {std::string(table)}) > 0;
}

// The named indexes of `table`: name and statement.
std::vector<std::pair<std::string, std::string>> namedIndexes(Database& db, std::string_view table) {
    std::vector<std::pair<std::string, std::string>> indexes;
    for (const Row& row : db.query("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                                   "sql IS NOT NULL ORDER BY name",
                                   {std::string(table)})) {
        indexes.emplace_back(row.string("name").value_or(""), row.string("sql").value_or(""));
    }
    return indexes;
}

// Drops `table`, when it is there, in one transaction that ends with `then`. Its freed pages
// are left as they are: overwriting them (as the library's SQLite does with what it deletes)
// would write the whole table while readers wait for the commit.
void dropQuickly(Database& db, std::string_view table, const std::function<void()>& then = {}) {
    // Set and put back inside the transaction, which holds the connection: a delete by another
    // thread on this shared connection still overwrites what it deletes.
    db.transaction([&] {
        const std::string restore =
            "PRAGMA main.secure_delete = " + numbers::integer(db.scalar("PRAGMA main.secure_delete", {})) + ";";
        db.execute("PRAGMA main.secure_delete = FAST;");
        try {
            if (exists(db, table)) db.execute("DROP TABLE main.\"" + std::string(table) + "\";");
            if (then) then();
        } catch (...) {
            db.execute(restore);
            throw;
        }
        db.execute(restore);
    });
}

// Runs `body` with `pragma` on for this connection, and off again on every path.
void withPragma(Database& db, std::string_view pragma, const std::function<void()>& body) {
    db.execute("PRAGMA " + std::string(pragma) + " = ON;");
    try {
        body();
    } catch (...) {
        db.execute("PRAGMA " + std::string(pragma) + " = OFF;");
        throw;
    }
    db.execute("PRAGMA " + std::string(pragma) + " = OFF;");
}

}  // namespace

std::unique_ptr<ImportShadow> ImportShadow::make(Database& db, const ImportStage& /*heldBy*/) {
    const std::string table(ImportShadow::table);
    // Asked outside a writing transaction: even one that writes nothing waits for the readers
    // at its end.
    const auto usable = [&] {
        return !exists(db, table) &&
               db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?",
                         {std::string(live)}) == 0;
    };
    if (!usable()) return nullptr;
    const std::vector<Row> created =
        db.query("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?", {std::string(live)});
    if (created.empty()) return nullptr;
    const auto shadowTable = retargeted(created.front().string("sql").value_or(""), "CREATE TABLE ", live, table);
    const auto insert = retargeted(sampleInsert, "INTO ", live, table);
    if (!shadowTable || !insert) return nullptr;
    // An index's name belongs to the database: the shadow's copies have names of their own until
    // the last step.
    std::vector<Index> indexes;
    std::vector<std::string> shadowIndexes;
    for (auto& [name, sql] : namedIndexes(db, live)) {
        std::string shadowName = table + "_" + name;
        const auto renamed = retargeted(sql, "CREATE INDEX ", name, shadowName);
        const auto moved = renamed ? retargeted(*renamed, " ON ", live, table) : std::nullopt;
        if (!moved) return nullptr;
        shadowIndexes.push_back(*moved);
        indexes.push_back({std::move(name), std::move(sql), std::move(shadowName)});
    }
    bool made = false;
    db.transaction([&] {
        if (!usable()) return;  // another import made one meanwhile
        db.execute(*shadowTable);
        for (const std::string& sql : shadowIndexes) db.execute(sql);
        made = true;
    });
    return made ? std::unique_ptr<ImportShadow>(new ImportShadow(db, *insert, std::move(indexes))) : nullptr;
}

ImportShadow::~ImportShadow() {
    if (placed_) return;
    try {
        dropQuickly(db_, table);
    } catch (...) {
        // Left for the next open, which drops a shadow no import holds.
    }
}

ImportShadow::Fingerprint ImportShadow::fingerprint(Database& db, std::string_view table,
                                                    std::optional<std::int64_t> upToId) {
    // Both tables are read in the order of their ids, so that equal rows give equal sums.
    const std::vector<Row> rows = db.query(
        "SELECT COUNT(*) AS n, COALESCE(MAX(id), 0) AS last, TOTAL(key) AS keys, "
        "TOTAL(import_id) AS imports FROM main." +
            std::string(table) + " WHERE id <= ?",
        {upToId.value_or(std::numeric_limits<std::int64_t>::max())});
    const Row& row = rows.front();
    return {row.integer("n").value_or(0), row.integer("last").value_or(0), row.real("keys").value_or(0),
            row.real("imports").value_or(0)};
}

void ImportShadow::copyStored(std::size_t rowsPerCommit, const std::function<void()>& checkpoint) {
    const std::string copy = "INSERT INTO main." + std::string(table) +
                             " SELECT * FROM main.health_samples WHERE id > ? "
                             "ORDER BY id LIMIT ?";
    const auto limit = static_cast<std::int64_t>(rowsPerCommit);
    std::int64_t last = 0;
    for (std::int64_t copied = limit; copied == limit;) {
        checkpoint();
        db_.transaction([&] {
            db_.run(copy, {last, limit});
            copied = db_.scalar("SELECT changes()", {});
            last = db_.scalar("SELECT COALESCE(MAX(id), 0) FROM main." + std::string(table), {});
        });
    }
    copied_ = fingerprint(db_, table, last);
}

std::int64_t ImportShadow::putInPlace(std::int64_t stagedImportId, std::int64_t importId) {
    const std::string shadow(table);
    // The rows of the shadow that are the stored samples, kept as they are.
    const std::int64_t keptUpTo = copied_ ? copied_->lastId : 0;
    std::vector<std::pair<std::string, std::string>> noted;
    for (const Index& index : indexes_) noted.emplace_back(index.name, index.sql);
    const bool unchanged = namedIndexes(db_, live) == noted && (!copied_ || fingerprint(db_, live, {}) == *copied_);
    if (unchanged) {
        const std::int64_t before = copied_ ? copied_->rows : 0;
        std::string aside(setAside);
        for (int n = 2; exists(db_, aside); ++n) aside = std::string(setAside) + "_" + numbers::integer(n);
        swap(aside);
        aside_ = aside;
        if (stagedImportId != importId) {
            db_.run("UPDATE main.health_samples SET import_id = ? WHERE id > ?", {importId, keptUpTo});
        }
        return rowsOf(db_, live) - before;
    }
    if (!copied_) db_.execute("DELETE FROM main.health_samples;");
    const std::int64_t before = rowsOf(db_, live);
    db_.run("INSERT OR IGNORE INTO main.health_samples(" + std::string(sampleColumns) + ", import_id)\nSELECT " +
                sampleColumns + ", ? FROM main." + shadow + " WHERE id > ? ORDER BY id",
            {importId, keptUpTo});
    return rowsOf(db_, live) - before;
}

void ImportShadow::swap(const std::string& aside) {
    const std::string shadow(table);
    const auto renameIndex = [&](const std::string& from, const std::string& to,
                                 const std::optional<std::string>& sql) {
        if (!sql) throw DatabaseError::step("The index " + from + " cannot be renamed.", "");
        db_.run("UPDATE main.sqlite_master SET name = ?, sql = ? WHERE type = 'index' AND name = ?", {to, *sql, from});
        if (db_.scalar("SELECT changes()", {}) != 1) throw DatabaseError::step("No index " + from + ".", "");
    };
    // SQLite renames no index: each index's row of the schema gets the name its table's
    // counterpart had, before the tables are renamed, whose renaming reloads the schema. Names of
    // the schema are unique by the time the transaction ends.
    withPragma(db_, "writable_schema", [&] {
        for (const Index& index : indexes_) {
            const std::string asideName = aside + "_" + index.name;
            renameIndex(index.name, asideName, retargeted(index.sql, "CREATE INDEX ", index.name, asideName));
            renameIndex(index.shadowName, index.name, retargeted(index.sql, " ON ", live, shadow));
        }
    });
    // The views name health_samples, which is the shadow once both renames are done: the renames
    // must not check or rewrite them.
    withPragma(db_, "legacy_alter_table", [&] {
        db_.execute("ALTER TABLE main.health_samples RENAME TO \"" + aside + "\";");
        db_.execute("ALTER TABLE main." + shadow + " RENAME TO health_samples;");
    });
}

void ImportShadow::committed() {
    if (!aside_) return;
    placed_ = true;
    try {
        dropQuickly(db_, *aside_);
    } catch (...) {
        // Left for the next open.
    }
}

void ImportShadow::removeStale(Database& db, bool importRunning) {
    try {
        const std::string prefix = std::string(setAside) + "_";
        for (const Row& row : db.query("SELECT name FROM main.sqlite_master WHERE type = 'table' AND (name = ? OR "
                                       "substr(name, 1, ?) = ?)",
                                       {std::string(setAside), static_cast<std::int64_t>(prefix.size()), prefix})) {
            dropQuickly(db, row.string("name").value_or(""));
        }
        if (importRunning || !exists(db, table)) return;
        // A shadow of an earlier version held the indexes of an empty health_samples under their
        // own names: they go back to the table.
        const std::string own = std::string(table) + "_";
        std::vector<std::pair<std::string, std::string>> givenBack;
        for (const auto& [name, sql] : namedIndexes(db, table)) {
            if (name.starts_with(own)) continue;
            if (const auto back = retargeted(sql, " ON ", table, live)) givenBack.emplace_back(name, *back);
        }
        dropQuickly(db, table, [&] {
            for (const auto& [name, sql] : givenBack) {
                if (db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE name = ?", {name}) == 0) db.execute(sql);
            }
        });
    } catch (...) {
        // Tried again at the next open.
    }
}

}  // namespace zelt::health
