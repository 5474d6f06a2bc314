#include "ZeltCore/health/ImportShadow.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/store/Database.hpp"

namespace zelt::health {
namespace {

constexpr std::string_view live = "health_samples";
// Rows removed per transaction when a shadow goes: each transaction overwrites what it removes.
constexpr int rowsPerRemoval = 16384;

// `sql` with the table it names right after `keyword` ("CREATE TABLE " or " ON ") renamed from
// `from` to `to`, quoted as it was; nothing when it names no such table there.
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
    return db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)}) > 0;
}

// In the caller's transaction: drops the shadow and gives its indexes back to health_samples.
void dropAndGiveBack(Database& db) {
    const std::string table(ImportShadow::table);
    std::vector<std::pair<std::string, std::string>> indexes;
    for (const Row& row : db.query("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                                   "sql IS NOT NULL",
                                   {table})) {
        const auto sql = retargeted(row.string("sql").value_or(""), " ON ", table, live);
        if (sql) indexes.emplace_back(row.string("name").value_or(""), *sql);
    }
    db.execute("DROP TABLE main." + table + ";");
    for (const auto& [name, sql] : indexes) {
        if (db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE name = ?", {name}) == 0) db.execute(sql);
    }
}

// Empties the shadow in short transactions (each overwrites what it removes), then drops it.
void dropShadow(Database& db) {
    const std::string table(ImportShadow::table);
    for (std::int64_t removed = rowsPerRemoval; removed > 0;) {
        db.transaction([&] {
            db.run("DELETE FROM main." + table + " WHERE id IN (SELECT id FROM main." + table + " LIMIT ?)",
                   {std::int64_t{rowsPerRemoval}});
            removed = db.scalar("SELECT changes()", {});
        });
    }
    db.transaction([&] { dropAndGiveBack(db); });
}

}  // namespace

std::unique_ptr<ImportShadow> ImportShadow::make(Database& db) {
    const std::string table(ImportShadow::table);
    // Asked outside a writing transaction: even one that writes nothing waits for the readers
    // at its end.
    const auto usable = [&] {
        return !exists(db, table) &&
               db.scalar("SELECT COUNT(*) FROM (SELECT 1 FROM main.health_samples LIMIT 1)", {}) == 0 &&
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
    std::vector<std::pair<std::string, std::string>> indexes;
    for (const Row& row : db.query("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                                   "sql IS NOT NULL",
                                   {std::string(live)})) {
        const auto moved = retargeted(row.string("sql").value_or(""), " ON ", live, table);
        if (!moved) return nullptr;
        indexes.emplace_back(row.string("name").value_or(""), *moved);
    }
    bool made = false;
    db.transaction([&] {
        if (!usable()) return;  // rows came meanwhile
        db.execute(*shadowTable);
        // An index's name belongs to the database: the empty table hands its indexes over.
        for (const auto& [name, sql] : indexes) {
            db.run("DROP INDEX main.\"" + name + "\"", {});
            db.execute(sql);
        }
        made = true;
    });
    return made ? std::unique_ptr<ImportShadow>(new ImportShadow(db, *insert)) : nullptr;
}

ImportShadow::~ImportShadow() {
    if (placed_) return;
    try {
        dropShadow(db_);
    } catch (...) {
        // Left for the next open, which removes a shadow no import holds.
    }
}

std::int64_t ImportShadow::putInPlace(std::int64_t stagedImportId, std::int64_t importId) {
    const std::string table(ImportShadow::table);
    const std::int64_t before = rowsOf(db_, live);
    if (before == 0) {
        db_.execute("DROP TABLE main.health_samples;");
        // The views name health_samples, which is gone until the rename: the rename must not
        // check or rewrite them.
        db_.execute("PRAGMA legacy_alter_table = ON;");
        try {
            db_.execute("ALTER TABLE main." + table + " RENAME TO health_samples;");
        } catch (...) {
            db_.execute("PRAGMA legacy_alter_table = OFF;");
            throw;
        }
        db_.execute("PRAGMA legacy_alter_table = OFF;");
        if (stagedImportId != importId) db_.run("UPDATE main.health_samples SET import_id = ?", {importId});
    } else {
        db_.run("INSERT OR IGNORE INTO main.health_samples(key, type, source, start_at, end_at, value_num, value_text, "
                "unit, metadata, import_id)\nSELECT key, type, source, start_at, end_at, value_num, value_text, unit, "
                "metadata, ? FROM main." + table + " ORDER BY id",
                {importId});
        dropAndGiveBack(db_);
    }
    return rowsOf(db_, live) - before;
}

void ImportShadow::removeStale(Database& db) {
    try {
        if (exists(db, table)) dropShadow(db);
    } catch (...) {
        // Tried again at the next open.
    }
}

}  // namespace zelt::health
