#include "Zeltara/Shell/SheetLaunchRequests.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Model/BackupTexts.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/TerminationSignals.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Shell/SheetTable.hpp"

namespace zeltara {
namespace {

void requestDocSheet(AppModel& model, const std::string& asked) {
    if (asked == "duplicates") {
        model.docSheet = DocSheet::duplicates();
    } else if (asked == "merge") {
        model.duplicateCandidates([model = QPointer<AppModel>(&model)](std::vector<std::vector<std::string>> groups) {
            if (model && !groups.empty()) model->docSheet = DocSheet::merge(groups.front());
        });
    } else if (asked.starts_with("merge:")) {
        model.docSheet = DocSheet::merge(zelt::text::split(asked.substr(6), ","));
    }
}

void requestQuickLook(AppModel& model, const std::string& wanted) {
    const std::vector<DocRow>& documents = model.documents();
    const auto found = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) {
        return row.id == wanted || row.filename == wanted || row.path == wanted;
    });
    if (found != documents.end() && model.library()) model.quickLookURL = model.library()->paths().root() / found->path;
}

// The unattended backup: FILE is written without a password once the library is open, then
// the run ends, with status 0 only once the backup is complete in its place. A backup whose
// record cannot join the history (a library on a read-only drive) is whole all the same: the
// run says where the history could not be written and ends with 0. One that had to leave out
// what it could not read names each on standard error and ends with 3 (made, but incomplete).
// SIGTERM or SIGINT stops the backup, which removes what it staged (a copy of the database in
// the temporary folder, for a read-only library) and writes no file, and the run ends with 1.
void backUpUnattended(AppModel& model, QObject& context, const std::string& file) {
    model.beginUnattended();
    const auto failed = [&model](const std::string& reason) { unattended::fail(model, "Backup failed: " + reason); };
    if (file.empty()) {
        QTimer::singleShot(0, &context, [failed] { failed("No backup file was named."); });
        return;
    }
    enum class Phase { waiting, backingUp, ended };
    struct Run {
        Phase phase = Phase::waiting;
        std::optional<std::string> stoppedBy;  // the signal's name
    };
    auto run = std::make_shared<Run>();
    TerminationSignals* stopSignals = unattended::stopSignals(model, context);
    const auto stopAsked = [&model, run, failed](int signal) {
        if (run->stoppedBy || run->phase == Phase::ended) return;
        run->stoppedBy = TerminationSignals::nameOf(signal);
        if (run->phase == Phase::backingUp) {
            model.backup().stop();
            return;
        }
        run->phase = Phase::ended;
        failed("stopped by " + *run->stoppedBy + " before it began; nothing was written.");
    };
    if (stopSignals) QObject::connect(stopSignals, &TerminationSignals::received, &context, stopAsked);
    // The history keeps where the backup is, whatever folder the run started in.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    const std::filesystem::path target = error ? std::filesystem::path(file) : absolute;
    const auto ended = [&model, target, failed, run](const BackupController::Ended& outcome) {
        run->phase = Phase::ended;
        if (outcome.failure) {
            failed(run->stoppedBy ? "stopped by " + *run->stoppedBy + "; no backup file was written."
                                  : *outcome.failure);
            return;
        }
        model.append("Wrote backup to " + target.string());
        // No damage, but what the backup holds of the database is not a snapshot: it is said.
        if (outcome.leftUnfinished) unattended::note(model, std::string(zelt::Backup::leftUnfinishedNote));
        if (outcome.unrecorded) {
            // Whole, but complete only when nothing was left out.
            const std::string backup = outcome.complete() ? "The backup is complete but" : "The backup is";
            unattended::note(model, backup + " not in the backup history: " + *outcome.unrecorded);
        }
        if (outcome.complete()) {
            model.finishUnattended(0);
            return;
        }
        // One line of the log and of standard error for each item left out.
        const std::string said = "The backup was made, but is incomplete. " +
                                 BackupTexts::lacking(outcome.leftOut, outcome.damagedNote, outcome.leftOut.size());
        for (const std::string& line : zelt::text::split(said, "\n")) unattended::note(model, line);
        model.finishUnattended(unattended::incomplete);
    };
    unattended::whenOpen(
        model, context,
        [&model, target, ended, run] {
            if (run->phase != Phase::waiting) return;
            run->phase = Phase::backingUp;
            model.backup().backUp(model.library()->paths(), target, {}, ended);
        },
        [&model, target, ended, failed, run](const std::string& reason) {
            if (run->phase != Phase::waiting) return;
            // A damaged database is backed up as it is, with everything else: the moment before
            // a repair is when a backup matters most.
            if (model.databaseDamaged()) {
                run->phase = Phase::backingUp;
                model.backup().backUp(model.libraryPaths(), target, {}, ended);
                return;
            }
            run->phase = Phase::ended;
            failed(reason);
        });
}

// "backup" (the tab: "backup" or "restore") presents the backup window; "backUpTo" (a file)
// backs the library up without a password and "backupOpen" (a file) opens an unencrypted
// backup, once the library is open. A run that takes no picture ends after "backUpTo".
void requestBackup(AppModel& model, QObject& context) {
    const LaunchArguments& arguments = model.defaults().arguments();
    if (const auto tab = arguments.value("backup")) {
        model.backupTab = *tab;
        model.showBackupSheet = true;
    }
    auto backUpTo = arguments.value("backUpTo");
    // A picture's run writes the backup for the picture and ends with the picture.
    if (backUpTo && !arguments.contains("snapshot")) {
        backUpUnattended(model, context, *backUpTo);
        backUpTo = std::nullopt;
    }
    const auto backupOpen = arguments.value("backupOpen");
    if (!backUpTo && !backupOpen) return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto start = [&model, backUpTo, backupOpen] {
        if (backUpTo) model.backup().backUp(model.library()->paths(), *backUpTo, {});
        if (backupOpen) model.backup().open(*backupOpen, std::nullopt);
    };
    if (model.library()) {
        start();
        return;
    }
    *connection = model.library.onChange(&context, [&model, connection, start] {
        if (!model.library()) return;
        QObject::disconnect(*connection);
        start();
    });
}

}  // namespace

bool openHandedBackup(AppModel& model, const std::vector<std::string>& files) {
    for (const std::string& word : files) {
        const std::filesystem::path file(word);
        if (zelt::text::asciiLower(file.extension().string()) != ".zeltbackup") continue;
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        model.backup().handedFile = error ? file : absolute;
        model.backupTab = std::string("restore");
        model.showBackupSheet = true;
        return true;
    }
    return false;
}

void requestSheetsFromLaunchArguments(AppModel& model, QObject& context) {
    requestBackup(model, context);
    openHandedBackup(model, model.defaults().arguments().files());
    startSheetLaunchWork(model, context);
    const LaunchArguments& arguments = model.defaults().arguments();
    // The settings window needs no library.
    if (arguments.contains("settings")) model.showSettings = true;
    const auto docSheet = arguments.value("docSheet");
    const auto quickLook = arguments.value("quickLook");
    if (!docSheet && !quickLook) return;
    // After the first reload of the open library, when the documents are known.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = model.revision.onChange(&context, [&model, connection, docSheet, quickLook] {
        if (!model.library()) return;
        QObject::disconnect(*connection);
        if (docSheet) requestDocSheet(model, *docSheet);
        if (quickLook) requestQuickLook(model, *quickLook);
    });
}

}  // namespace zeltara
