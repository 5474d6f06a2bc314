#include "ZeltCore/health/AppleHealthImporter.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <system_error>

#include "ZeltCore/health/ExportDatePeek.hpp"
#include "ZeltCore/health/ExportStream.hpp"
#include "ZeltCore/health/ExportText.hpp"
#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/health/ImportShadow.hpp"
#include "ZeltCore/health/ImportStage.hpp"
#include "ZeltCore/health/ImportState.hpp"
#include "ZeltCore/health/ImportWriter.hpp"
#include "ZeltCore/health/LineReader.hpp"
#include "ZeltCore/health/LineSplitter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using namespace health;

constexpr double deltaLookback = 2'592'000;  // 30 days, in seconds
constexpr auto progressInterval = std::chrono::seconds(1);
// Samples per transaction of the shadow: few commits, each short for the library's readers.
constexpr std::size_t shadowRowsPerCommit = 32768;
// The library's page cache while the shadow is written (KiB): its key index, whose keys are
// random, and one transaction's new pages, so that a transaction writes the file only at its
// commit, when the readers wait for it.
constexpr int shadowCacheKiB = 32 * 1024;

// Size and modification time; throws when the file cannot be asked.
ExportFile fileFacts(const fs::path& file) {
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0) {
        throw fs::filesystem_error("Cannot read the file's attributes", file, std::error_code(errno, std::generic_category()));
    }
    return {"", static_cast<std::int64_t>(facts.st_size),
            static_cast<double>(facts.st_mtim.tv_sec) + static_cast<double>(facts.st_mtim.tv_nsec) / 1e9};
}

std::string grouped(std::int64_t value) {
    std::string digits = numbers::integer(value);
    const std::size_t first = digits.front() == '-' ? 1 : 0;
    for (std::size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

// The newest export date already imported, as instants where they can be read (the texts of
// two offsets do not sort as their moments do); skipped imports count too.
std::optional<std::string> lastExportDate(Database& db) {
    std::optional<std::string> newest;
    std::optional<double> newestTime;
    for (const Row& row : db.query("SELECT export_date FROM health_imports ORDER BY export_date DESC", {})) {
        const std::optional<std::string> date = row.string("export_date");
        if (!date) continue;
        const std::optional<double> time = ISO::epochSeconds(*date);
        if (!newest || (time && (!newestTime || *time > *newestTime))) {
            newest = date;
            newestTime = time;
        }
    }
    return newest;
}

ImportRecord importRecord(const Row& row) {
    return ImportRecord{
        .id = row.integer("id").value_or(0),
        .file = row.string("file"),
        .fileSize = row.integer("file_size"),
        .fileModified = row.real("file_mtime"),
        .exportDate = row.string("export_date"),
        .importedAt = row.string("imported_at"),
        .mode = row.string("mode"),
        .cutoff = row.string("cutoff"),
        .recordsSeen = row.integer("records_seen"),
        .samplesAdded = row.integer("samples_added"),
        .daysUpdated = row.integer("days_updated"),
        .workoutsAdded = row.integer("workouts_added"),
        .ecgAdded = row.integer("ecg_added"),
        .seconds = row.real("seconds"),
    };
}

void chooseMode(Database& db, ImportState& state) {
    if (state.full) return;
    state.lastExportDate = lastExportDate(db);
    if (!state.lastExportDate) return;
    const std::optional<double> last = ISO::epochSeconds(*state.lastExportDate);
    if (!last) return;  // full, but the newness test still applies
    const auto since = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(*last - deltaLookback));
    const std::string cutoff = iso(Instant(since)).substr(0, 10);
    state.result.mode = "delta";
    state.result.cutoff = cutoff;
    state.cutoff = cutoff;
    state.readFrom = previousDay(cutoff);
}

}  // namespace

AppleHealthImporter::AppleHealthImporter(Library& library, Clock clock) : library_(library), clock_(std::move(clock)) {}

AppleHealthImporter::Result AppleHealthImporter::run(const fs::path& zip, bool full, const Progress& progress,
                                                     std::stop_token stop) {
    const auto send = [&](std::string text) { reportProgress(progress, 0, 0, std::move(text)); };
    // Every attempt clears what a killed one left, also one that is then skipped or fails.
    removeLeftovers(library_);
    const Instant start = clock_();
    ExportFile file = fileFacts(zip);
    file.relativePath = library_.paths().relative(zip);
    const std::string zipName = zip.filename().string();

    ImportState state;
    state.full = full;
    chooseMode(library_.db(), state);
    send("Reading export.xml from " + zipName + "…");

    std::optional<ZipArchive> archive;
    try {
        archive.emplace(zip);
    } catch (const ZipError&) {
        throw AppleHealthError(zipName);
    }
    if (!archive->contains(exportXMLEntry)) throw AppleHealthError(zipName);

    // The samples are stored while the export is still read where no reader looks: into a
    // shadow table of the library that becomes its samples table (after a copy of the stored
    // samples, for a delta), written in short transactions; otherwise into the stage beside the
    // library. The day rows wait in the stage. The library's tables change only in the last
    // step, one short transaction.
    Database& db = library_.db();
    const std::int64_t stagedImportId = nextImportId(db);
    // Held until the end: while it is, nobody takes the shadow for a killed import's.
    ImportStage stage(library_.paths(), db);
    const std::unique_ptr<ImportShadow> shadow = ImportShadow::make(db, stage);
    // Into the shadow, one transaction's samples may wait while the one before is written, so
    // that the reading goes on meanwhile.
    ImportWriter::Target target =
        shadow ? ImportWriter::Target{db, shadow->insertStatement(), shadowRowsPerCommit, shadowCacheKiB,
                                      shadowRowsPerCommit / state.handOffAbove + 4}
               : ImportWriter::Target{stage.db(), std::string(sampleInsert)};
    if (shadow && state.cutoff) {
        target.prepare = [&](const std::function<void()>& checkpoint) {
            shadow->copyStored(shadowRowsPerCommit, checkpoint);
        };
    }
    ImportWriter writer(std::move(target), stagedImportId, stop);
    state.handOff = [&](std::vector<SampleRow> batch) { writer.write(std::move(batch)); };
    LineReader reader(state);
    LineSplitter lines([&](std::string_view line) { reader.processLine(line); });
    Instant lastProgress = clock_();
    bool cancelled = false;
    try {
        ExportStream stream(*archive, exportXMLEntry);  // inflates on a thread of its own
        while (const std::optional<std::string_view> block = stream.next()) {
            lines.feed(*block);
            if (stop.stop_requested()) {
                cancelled = true;
                break;
            }
            if (state.stop || writer.failed()) break;
            const Instant now = clock_();
            if (now - lastProgress > progressInterval) {
                const std::int64_t records = state.result.recordsSeen;
                reportProgress(progress, records, 0, "Apple Health: " + text::counted(grouped(records), records, "record") + " read…");
                lastProgress = now;
            }
        }
    } catch (const ZipError&) {
        throw AppleHealthError(zipName);  // a damaged entry is as unusable as a missing one
    }
    if (cancelled) throw Cancelled();
    writer.throwIfFailed();
    if (!state.stop) lines.finish();
    writer.write(std::vector<SampleRow>(std::make_move_iterator(state.samples.begin()),
                                        std::make_move_iterator(state.samples.end())));
    state.samples.clear();

    if (state.rawExportDate.empty() && state.result.recordsSeen == 0) throw AppleHealthError(zipName);
    Result& result = state.result;
    result.exportDate = isoString(state.rawExportDate);

    if (state.lastExportDate && !isNewer(result.exportDate, *state.lastExportDate)) {
        writer.abandon();
        result.alreadyImported = true;
        library_.db().run(
            "INSERT INTO health_imports(file, file_size, file_mtime, export_date, imported_at, mode, records_seen, "
            "seconds) VALUES (?,?,?,?,?,?,?,?)",
            {file.relativePath, file.size, file.mtime, result.exportDate, ISO::now(clock_), "skipped",
             result.recordsSeen, std::chrono::duration<double>(clock_() - start).count()});
        return result;
    }
    writer.finish();
    std::int64_t daysUpdated = 0;
    stage.db().transaction([&] { daysUpdated = insertDaily(stage.db(), state, stop); });
    stage.close();
    state.seenKeys = KeySet();  // needed only while reading

    send("Apple Health: reading ECG recordings…");
    const std::vector<ECG> ecgs = extractECGs(*archive, library_.paths(), stop);
    send("Apple Health: saving…");
    throwIfCancelled(stop);
    // A full import replaces the stored samples; its line says how many.
    if (!state.cutoff) result.samplesReplaced = db.scalar("SELECT COUNT(*) FROM health_samples", {});
    stage.attachedTo(db, [&] {
        db.transaction([&] {
            const std::int64_t importId = beginImport(db, state.cutoff, shadow != nullptr);
            const std::int64_t samplesAdded =
                shadow ? shadow->putInPlace(stagedImportId, importId) : stage.copySamples(db, stagedImportId, importId);
            stage.copyDaily(db);
            saveImport(db, state, ecgs, file, start, clock_, stop, importId, samplesAdded, daysUpdated);
        });
    });
    if (shadow) shadow->committed();
    return result;
}

void AppleHealthImporter::removeLeftovers(Library& library) {
    health::removeStaleECGTemporaries(library.paths());
    ImportStage::removeStale(library.paths());
    // A running import holds its stage, made before its shadow; without one, a shadow is a
    // killed import's.
    ImportShadow::removeStale(library.db(), ImportStage::anyHeld(library.paths()));
}

std::vector<fs::path> AppleHealthImporter::findExports() const {
    std::vector<fs::path> found;
    std::error_code error;
    const fs::path& root = library_.paths().root();
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        if (name.starts_with(".")) continue;
        if (text::lower(name) == "export.zip") found.push_back(entry);
        std::error_code kindError;
        const bool folder = it->is_directory(kindError);
        if (kindError || !folder || name == "Zelt") continue;
        std::error_code existsError;
        if (fs::exists(entry / "export.zip", existsError)) found.push_back(entry / "export.zip");
    }
    return found;
}

std::vector<fs::path> AppleHealthImporter::pendingExports() {
    std::vector<fs::path> pending;
    // The newest export date imported, read once when an export is not known by its size and
    // time; inside, none when there is no history (or it cannot be read).
    std::optional<std::optional<std::string>> newest;
    for (const fs::path& zip : findExports()) {
        ExportFile file;
        try {
            file = fileFacts(zip);
        } catch (const fs::filesystem_error&) {
            // Unreadable facts are asked about as 0, as for a file never imported.
        }
        // A history that cannot be asked offers the export again rather than hiding it.
        const std::int64_t imported = readOrNothing(
            [&] {
                return library_.db().scalar(
                    "SELECT COUNT(*) FROM health_imports WHERE file_size = ? AND ABS(file_mtime - ?) < 1",
                    {file.size, file.mtime});
            },
            nullptr);
        if (imported > 0) continue;
        // A copy of the folder gives the export another time. Its own date then says whether it
        // is one the history holds: an export no newer than the last one imported would be
        // skipped by its import, so it is not offered. One that cannot be read is.
        if (!newest) newest = readOrNothing([&] { return lastExportDate(library_.db()); }, nullptr);
        const std::optional<std::string> stated = *newest ? statedExportDate(zip) : std::nullopt;
        if (!stated || isNewer(isoString(*stated), **newest)) pending.push_back(zip);
    }
    return pending;
}

std::optional<AppleHealthImporter::ImportRecord> AppleHealthImporter::lastImport() {
    // On purpose: an unreadable history reads as none, like an empty one.
    const std::vector<Row> rows = readOrNothing(
        library_.db(), "SELECT * FROM health_imports ORDER BY export_date DESC, id DESC LIMIT 1", {}, nullptr);
    if (rows.empty()) return std::nullopt;
    return importRecord(rows.front());
}

}  // namespace zelt
