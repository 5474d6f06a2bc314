#include "ZeltCore/tableimport/TableImport.hpp"

#include <sys/stat.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::TableImport {
namespace {

struct FileFacts {
    std::int64_t size = 0;
    double modified = 0;  // seconds since 1970-01-01 UTC
};

// Zero for both when the file system cannot tell.
FileFacts factsOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return {};
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9};
}

constexpr const char* equalStored =
    "SELECT COUNT(*) FROM manual_measurements WHERE date = ? AND COALESCE(at, '') = ? AND name = ? AND "
    "ABS(value - ?) < 0.0001";
constexpr const char* insertStored =
    "INSERT INTO manual_measurements(date, at, name, value, unit, source_file, row, note) VALUES (?,?,?,?,?,?,?,?)";
constexpr const char* insertDuplicate =
    "INSERT INTO manual_duplicates(date, at, name, value, unit, source_file, row, note) VALUES (?,?,?,?,?,?,?,?)";

// Readings that other files passed over because an equal one was stored, and that no stored
// reading matches any more (its file was imported again without it), are stored for the file
// that passed them over: the first one of them when several did.
void storeUnheldDuplicates(Database& db, std::stop_token stop) {
    const std::vector<Row> unheld = db.query(
        "SELECT id, date, COALESCE(at, '') AS at, name, value FROM manual_duplicates d WHERE NOT EXISTS (SELECT 1 "
        "FROM manual_measurements m WHERE m.date = d.date AND COALESCE(m.at, '') = COALESCE(d.at, '') AND "
        "m.name = d.name AND ABS(m.value - d.value) < 0.0001) ORDER BY id",
        {});
    for (const Row& duplicate : unheld) {
        throwIfCancelled(stop);
        // An earlier one of these may have just been stored. (The columns are NOT NULL.)
        if (db.scalar(equalStored, {duplicate.string("date").value_or(""), duplicate.string("at").value_or(""),
                                    duplicate.string("name").value_or(""), duplicate.real("value").value_or(0)}) > 0) {
            continue;
        }
        const std::int64_t id = duplicate.integer("id").value_or(0);
        db.run("INSERT INTO manual_measurements(date, at, name, value, unit, source_file, row, note) SELECT date, at, "
               "name, value, unit, source_file, row, note FROM manual_duplicates WHERE id = ?",
               {id});
        db.run("DELETE FROM manual_duplicates WHERE id = ?", {id});
    }
}

}  // namespace

Outcome run(Library& library, const std::filesystem::path& file, const Clock& clock, const Progress& progress,
            std::stop_token stop) {
    const std::string relative = library.paths().relative(file);
    // Read before the database is locked: a slow spreadsheet never holds it.
    Outcome outcome{inspect(file, relative)};
    const Log& log = outcome.log;
    const auto total = static_cast<std::int64_t>(log.readings.size());
    const FileFacts facts = factsOf(file);
    const std::string importedAt = ISO::now(clock);

    Database& db = library.db();
    std::int64_t added = 0;
    std::int64_t alreadyThere = 0;
    db.transaction([&] {
        db.run("DELETE FROM manual_measurements WHERE source_file = ?", {relative});
        db.run("DELETE FROM manual_duplicates WHERE source_file = ?", {relative});
        for (std::size_t i = 0; i < log.readings.size(); ++i) {
            // Inside the transaction: a Stop rolls back what this call wrote.
            throwIfCancelled(stop);
            if (i % 100 == 0) reportProgress(progress, static_cast<std::int64_t>(i), total);
            const Reading& reading = log.readings[i];
            const bool equal =
                db.scalar(equalStored, {reading.date, reading.at.value_or(""), reading.name, reading.value}) > 0;
            // A reading left out is kept aside, to be stored should the file holding it let it go.
            db.run(equal ? insertDuplicate : insertStored, {reading.date, reading.at, reading.name, reading.value,
                                                            reading.unit, relative, reading.row, reading.note});
            ++(equal ? alreadyThere : added);
        }
        storeUnheldDuplicates(db, stop);
        db.run("DELETE FROM manual_imports WHERE file = ?", {relative});
        db.run("INSERT INTO manual_imports(file, file_size, file_mtime, imported_at, dated_rows, readings, summary) "
               "VALUES (?,?,?,?,?,?,?)",
               {relative, facts.size, facts.modified, importedAt, log.datedRows, added, log.summary()});
        throwIfCancelled(stop);
    });
    reportProgress(progress, total, total);
    outcome.added = added;
    outcome.alreadyThere = alreadyThere;
    return outcome;
}

bool canInspect(std::string_view path) {
    const std::string extension = text::lower(Spreadsheet::extensionOf(std::filesystem::path(path)));
    return extension == "numbers" || extension == "xlsx" || extension == "csv" || extension == "tsv";
}

}  // namespace zelt::TableImport
