#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/backup/BackupOptions.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Progress.hpp"
#include "Zeltara/Model/BackupRecord.hpp"
#include "Zeltara/Model/Field.hpp"

class QFileSystemWatcher;
class QTimer;

namespace zelt {
class SerialWorker;
}

namespace zeltara {

class AppModel;

// The one controller behind the backup window: backs up, opens, verifies and restores backup
// files in the background and publishes their progress, failure and results, and keeps the
// backup history of the open library. It outlives the window (the model owns it), so what
// the window showed is there again when it reopens.
//
// Threads: every field and operation belongs to the main thread. Each operation runs the
// core synchronously on the thread pool with copies of what it needs (paths, options, the
// password), never touching the controller; its progress lines and its outcome come back by
// queued calls. The history file is read and written on a serial worker, one job at a time in
// the order asked, so a late read never overwrites a newer write. While the history is
// followed, a file-system watcher on the main thread asks that worker for reads; the flag that
// says one is waiting there is shared with it (atomic), and what it last read of the file is
// the worker's alone.
//
// Passwords are handed in per call, copied into that one job and never stored or logged.
class BackupController final : public QObject {
    Q_OBJECT
public:
    explicit BackupController(AppModel& model);
    ~BackupController() override;

    Field<bool> busy{false};
    Field<std::optional<std::string>> status;
    Field<std::optional<std::string>> error;
    Field<std::optional<std::string>> lastResult;
    // What the last backup made here lacks, as BackupTexts::lacking says it (what it had to
    // leave out, a database that is damaged); none for a complete backup.
    Field<std::optional<std::string>> lastLeftOut;
    // The history of the library whose folder `historyRoot` names.
    Field<std::vector<BackupRecord>> history;
    Field<std::optional<std::filesystem::path>> restoreFile;
    Field<std::optional<zelt::Backup::Manifest>> restoreManifest;
    Field<std::optional<std::string>> restoreReport;
    // What the last restore could not place, as BackupTexts::notRestored says it; none when it
    // placed everything.
    Field<std::optional<std::string>> restoreNotRestored;
    // A backup file handed to the program (the desktop opens ".zeltbackup" files with it): the
    // restore pane takes it as if the user had chosen it, and clears it.
    Field<std::optional<std::filesystem::path>> handedFile;

    // The newest record of `history`; among equal dates the last appended.
    std::optional<BackupRecord> last() const;
    // The Medical folder the history belongs to; none while no library is open (or found
    // with a damaged database).
    const std::optional<std::filesystem::path>& historyRoot() const { return historyRoot_; }

    // How a backup ended: `failure` says why it was not made, none once the file is whole
    // and its record is in the history file or could not be put there; `unrecorded` then says
    // why not (where the library's data folder cannot be written), as the backup is whole;
    // `leftOut` names what it could not read and `damagedDatabase` says that the database it
    // holds is the damaged file as it was (the backup is then made, but incomplete).
    struct Ended {
        std::optional<std::string> failure;
        std::optional<std::string> unrecorded;
        std::vector<std::string> leftOut;
        bool damagedDatabase = false;
        // What the backup says of the damaged database (Backup::damagedNote); empty otherwise.
        std::string damagedNote;
        // The database it holds is the one a writer that stopped left, with its journal
        // (Backup::leftUnfinishedNote): no damage, the backup may be complete.
        bool leftUnfinished = false;

        bool complete() const { return leftOut.empty() && !damagedDatabase; }
    };
    using BackupEnded = std::function<void(const Ended& outcome)>;
    // `ended` hears the outcome on the main thread, unless the controller is gone by then. A
    // library whose database is damaged is backed up with that file as it is
    // (Backup::createWithDamagedDatabase), one a writer left unfinished with its journal
    // (Backup::createLeftUnfinished).
    void backUp(const zelt::LibraryPaths& paths, const std::filesystem::path& to, const zelt::Backup::Options& options,
                BackupEnded ended = {});
    void open(const std::filesystem::path& file, const std::optional<std::string>& password);
    // Nothing happens without an opened backup.
    void verify(const std::optional<std::string>& password);
    // Nothing happens without an opened backup, or without a library and a folder. `onDone`
    // runs on the main thread after a successful restore only.
    void restore(const std::optional<std::string>& password, const std::optional<zelt::LibraryPaths>& mergeInto,
                 const std::optional<std::filesystem::path>& folder, std::function<void()> onDone);

    // Stops the operation under way, if any: it cleans up and ends as stopped.
    void stop();

    // Clears the opened backup (another file is being chosen).
    void forgetOpened();

    // While a view that shows the last backup is on screen it follows the history file: a
    // backup another Zelt makes beside this one (an unattended "-backUpTo") shows at once,
    // without opening the view again. Following starts with a read of the file; it ends when
    // the last viewer stops following or is destroyed.
    void followHistory(QObject* viewer);
    void stopFollowingHistory(QObject* viewer);
    bool isFollowingHistory() const { return !followers_.empty(); }

private:
    // The shared pattern of the four operations: the opening status, `work` on the pool, then
    // on the main thread the end of `busy` and `status`, and the failure or `success`. `failed`
    // hears a failure's text, or "Backup stopped." after a Stop.
    template <class Value>
    void run(std::string opening, std::function<Value(const zelt::Progress&, std::stop_token)> work,
             std::function<void(Value&)> success, std::function<void(const std::string&)> failed = {});
    void setBusy(bool value);
    // Follows the open library: its history replaces the one shown.
    void followLibrary();
    // Reads the history file of `historyRoot_` on the serial worker into `history`, unless by
    // then another library is followed or this controller has changed the history itself.
    void loadHistory();
    // Points the watcher at the history file's folder (a write replaces the file by a rename,
    // which only the folder sees), or at nothing while no view follows.
    void watchHistoryFile();
    // A burst of changes the watcher saw, once it has settled: one read on the worker, which
    // passes over a file that is as it was and leaves the history as it is while the file
    // cannot be read.
    void historyFileChanged();

    AppModel& model_;
    std::shared_ptr<std::stop_source> stop_;
    std::optional<std::filesystem::path> historyRoot_;
    std::uint64_t historyGeneration_ = 0;
    // Counts the changes of `history` made here, so that a read begun before one is dropped.
    std::uint64_t historyChanges_ = 0;
    // The views that follow the history file, and the watcher that serves them.
    std::set<QObject*> followers_;
    QFileSystemWatcher* watcher_ = nullptr;
    // The history's folder is the database's: every transaction makes and removes its journal
    // there. The watcher's signals only start this timer (250 ms); its end handles the burst
    // once.
    QTimer* historySettle_ = nullptr;
    // What the reads asked for by the watcher share with the worker.
    struct FollowedFile;
    std::shared_ptr<FollowedFile> followed_;
    // The history file's reads and writes, one at a time in the order asked. Declared last, so
    // its thread has ended before anything its jobs use is destroyed.
    std::unique_ptr<zelt::SerialWorker> historyJobs_;
};

}  // namespace zeltara
