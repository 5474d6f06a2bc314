/*
 * Loads what the model shows from the database in two background steps, first the document list,
 * then the larger snapshot of studies, analytes, emails and the rest, and publishes each result
 * back on the model. The two heavyLoad flags keep loads from overlapping, and the generation
 * number drops results that belong to an earlier state. A timer compares the database file's
 * modification time with dbStamp_, which reload() also sets, so a load started here does not
 * trigger another by itself.
 */
#include <QTimer>

#include "ZeltCore/documents/DocumentReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

namespace zeltara {

zelt::Database* AppModel::readConnection() const {
    if (reader()) return reader();
    return library() ? &library()->db() : nullptr;
}

// Empty both without a library and when the file's time cannot be read; the error_code overload
// keeps a missing file from throwing.
std::optional<std::filesystem::file_time_type> AppModel::currentDBStamp() const {
    if (!library()) return std::nullopt;
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(library()->paths().databasePath(), error);
    if (error) return std::nullopt;
    return stamp;
}

void AppModel::reload() {
    if (!library()) return;
    // Taken before the reads: a write that lands while they run gives the file another time, and
    // the watcher then loads again.
    dbStamp_ = currentDBStamp();
    // Calls during a load collapse into one: three of them set the same flag, and a single further
    // load follows.
    if (heavyLoadRunning_) {
        heavyLoadDirty_ = true;
        return;
    }
    heavyLoadRunning_ = true;
    // The job keeps the session alive, so the connection stays valid while it runs.
    const SessionRef keep = session();
    zelt::Database* db = readConnection();
    const zelt::LibraryPaths paths = library()->paths();
    const std::uint64_t generation = generation_;
    const AppClock clock = clock_;

    runInBackground(
        this,
        [keep, db] {
            // The list stays empty when the read fails; the failure goes to the activity log.
            zelt::ReadFailures failures;
            std::vector<DocRow> rows = zelt::readOrNothing([&] { return zelt::DocumentReads::listed(*db, &failures); }, &failures);
            return std::make_pair(std::move(rows), std::move(failures));
        },
        [this, keep, db, paths, generation, clock](std::pair<std::vector<DocRow>, zelt::ReadFailures> read) {
            if (generation != generation_) return;
            logReadFailures(read.second);
            // Checked again because logging the failures can itself change the generation.
            if (generation != generation_) return;  // the database was found damaged
            showDocuments(std::move(read.first));
            offerTableImport();
            runInBackground(
                this, [keep, db, paths, clock] { return DataSnapshot::load(*db, paths, clock.now()); },
                [this, generation](DataSnapshot snapshot) {
                    if (generation != generation_) return;
                    logReadFailures(snapshot.readFailures);
                    if (generation != generation_) return;
                    studies = std::move(snapshot.studies);
                    analytes = std::move(snapshot.analytes);
                    medications = std::move(snapshot.medications);
                    conditions = std::move(snapshot.conditions);
                    chartEvents = std::move(snapshot.chartEvents);
                    healthDataThrough = std::move(snapshot.healthDataThrough);
                    emails = std::move(snapshot.emails);
                    attachmentOf = std::move(snapshot.attachmentOf);
                    perf("reload in background (" + std::to_string(analytes().size()) + " measurement names)",
                         snapshot.seconds);
                    // Raised after the snapshot's fields are all assigned, so whoever reacts to
                    // the new number finds the complete set.
                    revision = revision() + 1;
                    heavyLoadRunning_ = false;
                    // Both flags are down before reload() is called; with heavyLoadRunning_ still
                    // set it would only mark itself dirty and return.
                    if (heavyLoadDirty_) {
                        heavyLoadDirty_ = false;
                        reload();
                    }
                });
        });
}

// Offered once at most. Until a listed filename matches, each later load tries again; among
// duplicates the first row wins.
void AppModel::offerTableImport() {
    if (tableImportOffered()) return;
    const auto name = env_->defaults->string("tableImport");
    if (!name) return;
    for (const DocRow& row : documents()) {
        if (row.filename != *name) continue;
        tableImportOffered = true;
        tableImportDoc = row;
        return;
    }
}

void AppModel::startWatchingDatabase() {
    if (watcherStarted_) return;
    watcherStarted_ = true;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(env_->timings.watcher);
    connect(timer, &QTimer::timeout, this, [this] { watchOnce(); });
    timer->start();
}

void AppModel::watchOnce() {
    const auto stamp = currentDBStamp();
    // Compares for equality, not for newer, so a file replaced by an older copy counts as changed
    // too.
    if (dbStamp_ && *dbStamp_ == stamp) return;
    perf("database changed on disk (watcher)", 0);
    dbStamp_ = stamp;
    // A busy operation reloads by itself when it ends; the change shows then.
    if (isProcessing() || isScanning() || isImportingHealth() || backupBusy() || isRebuilding()) return;
    reload();
}

}  // namespace zeltara
