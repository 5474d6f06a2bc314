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
        for (std::size_t i = 0; i < log.readings.size(); ++i) {
            // Inside the transaction: a Stop rolls back what this call wrote.
            throwIfCancelled(stop);
            if (i % 100 == 0) reportProgress(progress, static_cast<std::int64_t>(i), total);
            const Reading& reading = log.readings[i];
            const std::int64_t equal = db.scalar(
                "SELECT COUNT(*) FROM manual_measurements WHERE date = ? AND COALESCE(at, '') = ? AND name = ? AND "
                "ABS(value - ?) < 0.0001",
                {reading.date, reading.at.value_or(""), reading.name, reading.value});
            if (equal > 0) {
                ++alreadyThere;
                continue;
            }
            db.run("INSERT INTO manual_measurements(date, at, name, value, unit, source_file, row, note) VALUES "
                   "(?,?,?,?,?,?,?,?)",
                   {reading.date, reading.at, reading.name, reading.value, reading.unit, relative, reading.row,
                    reading.note});
            ++added;
        }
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
    return extension == "numbers" || extension == "xlsx";
}

}  // namespace zelt::TableImport
