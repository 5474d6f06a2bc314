#include "ZeltCore/health/ImportStage.hpp"

#include <string>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::health {
namespace {

// Pages kept in memory while the export is read (KiB): most of the samples' key index, whose
// keys are random, so that an insert seldom reads and writes a page; bounded, as the import's
// memory is.
constexpr int stageCacheKiB = 10 * 1024;

constexpr const char* librarySamples = "SELECT COUNT(*) FROM main.health_samples";

// Copies every staged row of `table` as it is when the library's table is empty and
// `asStaged` holds (SQLite then moves the rows and index entries without decoding them);
// otherwise runs `merge`.
void copyTable(Database& library, const std::string& table, bool asStaged, std::string_view merge,
               const Database::Arguments& arguments) {
    if (asStaged && library.scalar("SELECT COUNT(*) FROM (SELECT 1 FROM main." + table + " LIMIT 1)", {}) == 0) {
        library.execute("INSERT INTO main." + table + " SELECT * FROM stage." + table + ";");
    } else {
        library.run(merge, arguments);
    }
}

}  // namespace

ImportStage::ImportStage(const LibraryPaths& paths, Database& library)
    : file_(paths.dataDir(), prefix, LockedTemporary::Kind::file) {
    db_.emplace(file_.path(), false);
    // The library's page size, and its own statements for the table and its index, so that
    // the staged table is the library's in every column and index and copies over page by page.
    db_->execute("PRAGMA page_size = " + numbers::integer(library.scalar("PRAGMA main.page_size", {})) +
                 "; PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = -" +
                 numbers::integer(stageCacheKiB) + ";");
    for (const Row& row : library.query("SELECT sql FROM main.sqlite_master WHERE tbl_name IN ('health_samples', "
                                        "'health_daily') AND type IN ('table', 'index') AND sql IS NOT NULL "
                                        "ORDER BY type = 'table' DESC, rowid",
                                        {})) {
        if (const std::optional<std::string> sql = row.string("sql")) db_->execute(*sql);
    }
}

ImportStage::~ImportStage() = default;

void ImportStage::attachedTo(Database& library, const std::function<void()>& body) const {
    library.withAttached(file_.path(), "stage", body);
}

std::int64_t ImportStage::copySamples(Database& library, std::int64_t stagedImportId, std::int64_t importId) const {
    const std::int64_t before = library.scalar(librarySamples, {});
    // Into an empty table the staged ids are the ids the table would give.
    copyTable(library, "health_samples", stagedImportId == importId,
              "INSERT OR IGNORE INTO main.health_samples(key, type, source, start_at, end_at, value_num, value_text, "
              "unit, metadata, import_id)\nSELECT key, type, source, start_at, end_at, value_num, value_text, unit, "
              "metadata, ? FROM stage.health_samples ORDER BY id",
              {importId});
    return library.scalar(librarySamples, {}) - before;
}

void ImportStage::copyDaily(Database& library) const {
    copyTable(library, "health_daily", true,
              "INSERT OR REPLACE INTO main.health_daily(date, type, value, min, max, count, unit)\nSELECT date, type, "
              "value, min, max, count, unit FROM stage.health_daily ORDER BY rowid",
              {});
}

void ImportStage::removeStale(const LibraryPaths& paths) { LockedTemporary::removeStale(paths.dataDir(), prefix); }

bool ImportStage::anyHeld(const LibraryPaths& paths) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(paths.dataDir(), error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace zelt::health
