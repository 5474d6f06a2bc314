#include "Zeltara/Model/BackupController.hpp"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/SerialWorker.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/BackupHistory.hpp"
#include "Zeltara/Model/BackupTexts.hpp"
#include "Zeltara/Model/UnreadableLibrary.hpp"

namespace zeltara {

namespace fs = std::filesystem;
namespace Backup = zelt::Backup;

namespace {

std::int64_t sizeOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

struct Written {
    Backup::Created created;
    std::int64_t bytes = 0;
};

struct Verified {
    Backup::Manifest manifest;
    std::string text;
};

struct Restored {
    std::string text;
    std::vector<std::string> notRestored;
};

struct Appended {
    BackupHistory::Loaded history;
    std::optional<std::string> failure;
};

// Which file the history path names and how it was when read: a write by rename gives another
// file, one in place another time or size.
struct HistoryStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const HistoryStamp&) const = default;
};

std::optional<HistoryStamp> historyStampOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return HistoryStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

QString historyQtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

struct BackupController::FollowedFile {
    // Set while a read asked for by the watcher waits on the worker; the worker clears it as the
    // read starts, so that a change after that asks for another.
    std::atomic<bool> readWaiting{false};
    // The worker's alone: whether such a read has looked at the file, and how it found it
    // (none: missing).
    bool looked = false;
    std::optional<HistoryStamp> lastStamp;
};

BackupController::BackupController(AppModel& model)
    : QObject(&model),
      model_(model),
      followed_(std::make_shared<FollowedFile>()),
      historyJobs_(std::make_unique<zelt::SerialWorker>()) {
    model_.library.onChange(this, [this] { followLibrary(); });
    model_.databaseDamaged.onChange(this, [this] { followLibrary(); });
    // A quit the user confirmed during an operation: it stops, cleans up, and `busy` ends.
    model_.backupCancelRequested.onChange(this, [this] {
        if (model_.backupCancelRequested() && stop_) stop_->request_stop();
    });
    followLibrary();
}

BackupController::~BackupController() {
    if (stop_) stop_->request_stop();
}

std::optional<BackupRecord> BackupController::last() const { return BackupHistory::last(history()); }

void BackupController::setBusy(bool value) {
    busy = value;
    model_.backupBusy = value;
}

template <class Value>
void BackupController::run(std::string opening, std::function<Value(const zelt::Progress&, std::stop_token)> work,
                           std::function<void(Value&)> success, std::function<void(const std::string&)> failed) {
    setBusy(true);
    status = std::move(opening);
    stop_ = std::make_shared<std::stop_source>();
    QPointer<BackupController> self(this);
    zelt::Progress progress = [self](const zelt::ProgressStep& step) {
        if (step.text.empty()) return;
        onMainThread(self, [text = step.text](BackupController& controller) {
            if (controller.busy()) controller.status = text;
        });
    };
    runLongInBackground(
        this,
        [work = std::move(work), progress = std::move(progress), stop = stop_->get_token()] {
            return attempt([&] { return work(progress, stop); });
        },
        [this, success = std::move(success), failed = std::move(failed)](Attempt<Value> outcome) {
            stop_.reset();
            setBusy(false);
            status = std::nullopt;
            if (outcome.failure) {
                // A failure of a database in words; SQLite's own to the log file.
                error = model_.shownFailure("Backup & Restore failed: ", *outcome.failure);
                if (failed) failed(*outcome.failure);
            } else if (outcome.stopped) {
                model_.append("Backup stopped.");
                if (failed) failed("Backup stopped.");
            } else if (outcome.value) {
                success(*outcome.value);
            }
        });
}

void BackupController::backUp(const zelt::LibraryPaths& paths, const fs::path& to, const Backup::Options& options,
                              BackupEnded ended) {
    error = std::nullopt;
    lastResult = std::nullopt;
    lastLeftOut = std::nullopt;
    const zelt::Clock clock = model_.clock().source();
    run<Written>(
        "Starting…",
        [paths, to, options, clock](const zelt::Progress& progress, std::stop_token stop) {
            bool leftUnfinished = false;
            try {
                // A backup only reads the library (its snapshot is made by VACUUM INTO), so it
                // writes nothing another Zelt on the same folder could be writing.
                zelt::Library library(paths, true);
                Written written{Backup::create(library, to, options, progress, stop, clock), 0};
                written.bytes = sizeOf(to);
                return written;
            } catch (const zelt::DatabaseError& caught) {
                // A journal only a writing open plays back may lie beside a damaged file.
                const zelt::DatabaseError failure = zelt::DatabaseCheck::explained(paths.databasePath(), caught);
                // The statement and SQLite's words are for the log; the person is told what failed.
                // A journal that this read-only open cannot play back, and Zelt's reading finds
                // sound, is no damage: the database is backed up with it as they are, checked
                // and counted on a copy played back.
                leftUnfinished = failure.leftUnfinished();
                if ((!failure.damaged() && !leftUnfinished) || stop.stop_requested()) {
                    zelt::log::write("Backup failed: " + failure.inWords());
                    zelt::log::writeLibraryText(std::string("Backup failed: ") + failure.what());
                    throw UnreadableLibrary(failure.inWords());
                }
                zelt::log::write("Backup: the database cannot be read: " + failure.inWords());
                zelt::log::writeLibraryText(std::string("Backup: the database cannot be read: ") + failure.what());
            }
            // The moment before a repair is when a backup of what is there matters most: a
            // database that is damaged is backed up as it is, with everything else.
            Written written{leftUnfinished
                                ? Backup::createLeftUnfinished(paths, to, options, progress, stop, clock)
                                : Backup::createWithDamagedDatabase(paths, to, options, progress, stop, clock),
                            0};
            written.bytes = sizeOf(to);
            return written;
        },
        [this, paths, to, clock, ended](Written& written) {
            const Backup::Manifest& manifest = written.created.manifest;
            // Whole seconds, as the history file keeps them. An incomplete backup is a backup
            // all the same: it joins the history with what it left out counted.
            const BackupRecord record{std::chrono::floor<std::chrono::seconds>(clock()),
                                      to.string(),
                                      written.bytes,
                                      static_cast<std::int64_t>(manifest.files.size()),
                                      manifest.encrypted,
                                      written.created.leftOut.empty()
                                          ? std::nullopt
                                          : std::optional(static_cast<std::int64_t>(written.created.leftOut.size())),
                                      written.created.damagedDatabase ? std::optional(true) : std::nullopt};
            const bool damaged = written.created.damagedDatabase;
            const std::string damagedNote = damaged ? Backup::damagedNote(written.created.damagedCompanion) : "";
            std::vector<std::string> leftOut;
            for (const Backup::LeftOut& missing : written.created.leftOut) leftOut.push_back(missing.description());
            const bool shown = historyRoot_ == paths.root();
            if (shown) {
                ++historyChanges_;
                history.modify([&](std::vector<BackupRecord>& records) { records.push_back(record); });
            }
            const bool leftUnfinished = written.created.leftUnfinished;
            lastResult = BackupTexts::backedUp(manifest, written.bytes, damaged) +
                         (leftUnfinished ? " " + std::string(Backup::leftUnfinishedNote) : "");
            if (!leftOut.empty() || damaged) lastLeftOut = BackupTexts::lacking(leftOut, damagedNote);
            // The record joins the history file of the library that was backed up, read anew on
            // the serial worker so that nothing its file holds is lost.
            const fs::path file = BackupHistory::fileOf(paths);
            const std::uint64_t generation = historyGeneration_;
            QPointer<BackupController> self(this);
            historyJobs_->post([self, file, record, clock, shown, generation, ended, leftOut, damaged, damagedNote,
                                leftUnfinished](std::stop_token) {
                Appended appended{BackupHistory::load(file, clock), std::nullopt};
                appended.history.records.push_back(record);
                try {
                    BackupHistory::save(file, appended.history.records);
                } catch (const std::exception& failure) {
                    appended.failure = failure.what();
                }
                onMainThread(self, [appended, shown, generation, ended, leftOut, damaged, damagedNote,
                                    leftUnfinished](BackupController& controller) {
                    if (appended.history.keptAside) {
                        controller.model_.append("The backup history could not be read; it was kept as " +
                                                 appended.history.keptAside->filename().string() + ".");
                    }
                    if (appended.failure) {
                        controller.model_.append("Could not save the backup history: " + *appended.failure);
                    }
                    if (shown && generation == controller.historyGeneration_) {
                        ++controller.historyChanges_;
                        controller.history = appended.history.records;
                    }
                    if (ended) ended({std::nullopt, appended.failure, leftOut, damaged, damagedNote, leftUnfinished});
                });
            });
        },
        [ended](const std::string& failure) {
            if (ended) ended({failure, std::nullopt, {}});
        });
}

void BackupController::open(const fs::path& file, const std::optional<std::string>& password) {
    error = std::nullopt;
    restoreReport = std::nullopt;
    restoreNotRestored = std::nullopt;
    restoreManifest = std::nullopt;
    run<Backup::Manifest>(
        "Opening backup…",
        [file, password](const zelt::Progress&, std::stop_token stop) {
            // From the stream: nothing of the backup is written anywhere to read its summary.
            return Backup::manifestOf(file, password, std::move(stop));
        },
        [this, file](Backup::Manifest& manifest) {
            restoreFile = file;
            restoreManifest = std::move(manifest);
        });
}

void BackupController::verify(const std::optional<std::string>& password) {
    if (!restoreFile()) return;
    error = std::nullopt;
    restoreNotRestored = std::nullopt;
    run<Verified>(
        "Verifying…",
        [file = *restoreFile(), password](const zelt::Progress& progress, std::stop_token stop) {
            auto [manifest, report] = Backup::verify(file, password, progress, std::move(stop));
            return Verified{manifest, BackupTexts::verified(manifest, report)};
        },
        [this](Verified& verified) { restoreReport = verified.text; });
}

void BackupController::restore(const std::optional<std::string>& password,
                               const std::optional<zelt::LibraryPaths>& mergeInto,
                               const std::optional<fs::path>& folder, std::function<void()> onDone) {
    if (!restoreFile() || (!mergeInto && !folder)) return;
    error = std::nullopt;
    restoreNotRestored = std::nullopt;
    const zelt::Clock clock = model_.clock().source();
    run<Restored>(
        "Restoring…",
        [file = *restoreFile(), password, mergeInto, folder, clock](const zelt::Progress& progress,
                                                                    std::stop_token stop) {
            Backup::Report report;
            if (mergeInto) {
                zelt::Library library(*mergeInto, false);
                report = Backup::restore(file, password, Backup::MergeInto{&library}, progress, std::move(stop), clock);
            } else {
                report = Backup::restore(file, password, Backup::NewFolder{*folder}, progress, std::move(stop), clock);
            }
            Restored restored{report.description(), {}};
            for (const Backup::NotRestored& missing : report.notRestored)
                restored.notRestored.push_back(missing.description());
            return restored;
        },
        [this, onDone = std::move(onDone)](Restored& restored) {
            restoreReport = restored.text;
            if (!restored.notRestored.empty()) restoreNotRestored = BackupTexts::notRestored(restored.notRestored);
            if (onDone) onDone();
        });
}

void BackupController::stop() {
    if (stop_) stop_->request_stop();
}

void BackupController::forgetOpened() {
    restoreManifest = std::nullopt;
    restoreReport = std::nullopt;
    restoreNotRestored = std::nullopt;
    restoreFile = std::nullopt;
}

void BackupController::followLibrary() {
    // A library whose database is damaged is backed up all the same, so its history shows.
    std::optional<fs::path> root;
    if (model_.library())
        root = model_.library()->paths().root();
    else if (model_.databaseDamaged())
        root = model_.libraryPaths().root();
    if (root == historyRoot_) return;
    // Another library's history never shows, nor is it ever written into this one's file.
    historyRoot_ = root;
    ++historyGeneration_;
    history = std::vector<BackupRecord>{};
    loadHistory();
    watchHistoryFile();
}

void BackupController::followHistory(QObject* viewer) {
    if (!viewer) return;
    if (followers_.insert(viewer).second) {
        connect(viewer, &QObject::destroyed, this, [this, viewer] { stopFollowingHistory(viewer); });
    }
    // What another Zelt wrote while nothing followed the file is in it only.
    loadHistory();
    watchHistoryFile();
}

void BackupController::stopFollowingHistory(QObject* viewer) {
    if (followers_.erase(viewer) == 0) return;
    disconnect(viewer, &QObject::destroyed, this, nullptr);
    watchHistoryFile();
}

void BackupController::watchHistoryFile() {
    if (watcher_) {
        const QStringList watched = watcher_->directories();
        if (!watched.isEmpty()) watcher_->removePaths(watched);
        historySettle_->stop();
    }
    if (followers_.empty() || !historyRoot_) return;
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        historySettle_ = new QTimer(this);
        historySettle_->setSingleShot(true);
        historySettle_->setInterval(std::chrono::milliseconds(250));
        connect(historySettle_, &QTimer::timeout, this, [this] { historyFileChanged(); });
        // The first change starts the wait and those within it add nothing: a folder that never
        // rests (a processing run commits all the time) still has its history read.
        const auto settle = [this] {
            if (!historySettle_->isActive()) historySettle_->start();
        };
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, settle);
    }
    // Every writer of the history replaces it by a rename, which only its folder's watch sees.
    const fs::path file = BackupHistory::fileOf(zelt::LibraryPaths(*historyRoot_));
    std::error_code error;
    if (fs::is_directory(file.parent_path(), error)) watcher_->addPath(historyQtPath(file.parent_path()));
}

void BackupController::historyFileChanged() {
    if (followers_.empty() || !historyRoot_) return;
    const fs::path file = BackupHistory::fileOf(zelt::LibraryPaths(*historyRoot_));
    if (followed_->readWaiting.exchange(true)) return;
    const std::uint64_t generation = historyGeneration_;
    const std::uint64_t changes = historyChanges_;
    QPointer<BackupController> self(this);
    historyJobs_->post([self, followed = followed_, file, generation, changes](std::stop_token) {
        followed->readWaiting = false;
        // The folder also changes with the database's own files: a history as it was is not
        // read again.
        const std::optional<HistoryStamp> stamp = historyStampOf(file);
        if (followed->looked && followed->lastStamp == stamp) return;
        followed->looked = true;
        followed->lastStamp = stamp;
        std::optional<std::vector<BackupRecord>> records = BackupHistory::read(file);
        if (!records) return;  // half written by another program, or not ours: kept as shown
        onMainThread(self, [records = std::move(*records), generation, changes](BackupController& controller) {
            if (generation != controller.historyGeneration_ || changes != controller.historyChanges_) return;
            controller.history = records;
        });
    });
}

void BackupController::loadHistory() {
    if (!historyRoot_) return;
    const fs::path file = BackupHistory::fileOf(zelt::LibraryPaths(*historyRoot_));
    const zelt::Clock clock = model_.clock().source();
    const std::uint64_t generation = historyGeneration_;
    const std::uint64_t changes = historyChanges_;
    QPointer<BackupController> self(this);
    historyJobs_->post([self, file, clock, generation, changes](std::stop_token) {
        BackupHistory::Loaded loaded = BackupHistory::load(file, clock);
        onMainThread(self, [loaded = std::move(loaded), generation, changes](BackupController& controller) {
            if (loaded.keptAside) {
                controller.model_.append("The backup history could not be read; it was kept as " +
                                         loaded.keptAside->filename().string() + ".");
            }
            if (generation != controller.historyGeneration_ || changes != controller.historyChanges_) return;
            controller.history = loaded.records;
        });
    });
}

}  // namespace zeltara
