#include <QTimer>

#include <unistd.h>

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Model/WindowHost.hpp"

namespace zeltara {
namespace {

// The worse of two unattended commands' statuses: a failure outranks a file made but
// incomplete (3), which outranks a whole one (0).
int worseUnattendedStatus(int a, int b) {
    const auto rank = [](int status) { return status == 0 ? 0 : status == unattended::incomplete ? 1 : 2; };
    return rank(b) > rank(a) ? b : a;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

void AppModel::prepareToQuit() {
    showFullDiskAccessPrompt = false;
    showVisitSummary = false;
    showBackupSheet = false;
    showPalette = false;
    showMailImport = false;
    showDataQuality = false;
    tableImportDoc = std::nullopt;
    docSheet = std::nullopt;
    showTrashConfirm = false;
    alertMessage = std::nullopt;
    quickLookURL = std::nullopt;
    Conversation& chat = conversation();
    chat.stopVoice();
    chat.cancel();
    chat.persist(false);
    stopProcessing();
    // The scan, an import or a trash under way stops too: nothing goes on writing after a quit.
    if (sessionStop_) sessionStop_->request_stop();
    if (openStop_) openStop_->request_stop();
    if (diskAccessStop_) diskAccessStop_->request_stop();
}

void AppModel::quitNow() {
    // Cutting a backup or restore short would leave a half-written backup file or a half-
    // restored library: the user is asked first.
    if (backupBusy()) {
        showQuitDuringBackup = true;
        return;
    }
    terminateAndExit();
}

void AppModel::quitAnyway() {
    showQuitDuringBackup = false;
    if (!backupBusy()) {
        terminateAndExit();
        return;
    }
    if (quitting_) return;
    quitting_ = true;
    backupCancelRequested = true;
    // The backup's own cancellation cleans up; the process ends only after it has.
    auto* poll = new QTimer(this);
    poll->setInterval(env_->timings.backupWait);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (backupBusy()) return;
        poll->deleteLater();
        terminateAndExit();
    });
    poll->start();
}

void AppModel::beginUnattended() { ++unattendedRunning_; }

void AppModel::finishUnattended(int status) {
    unattendedStatus_ = worseUnattendedStatus(unattendedStatus_, status);
    // Quitting under a command still at work would cut its file short.
    if (unattendedRunning_ > 0 && --unattendedRunning_ > 0) return;
    if (unattendedStatus_ == 0) {
        quitNow();
        return;
    }
    quitting_ = true;
    prepareToQuit();
    if (env_->windows) env_->windows->closeSheetsAndPanels();
    QTimer::singleShot(0, this, [this, status = unattendedStatus_] { env_->exitProcess(status); });
}

void AppModel::terminateAndExit() {
    quitting_ = true;
    prepareToQuit();
    if (env_->windows) env_->windows->closeSheetsAndPanels();
    QTimer::singleShot(0, this, [this] { env_->terminate(); });
    // The process ends in any case, even when a task does not react to its cancellation.
    QTimer::singleShot(env_->timings.forcedExit, this, [this] { env_->exitProcess(0); });
}

std::string AppModel::restartScript(long pid, const std::string& executable) {
    return "while /bin/kill -0 " + zelt::numbers::integer(pid) + " 2>/dev/null; do /bin/sleep 0.1; done; " +
           quoted(executable) + " &";
}

void AppModel::restartApp() {
    const std::string script = restartScript(static_cast<long>(::getpid()), env_->executablePath());
    env_->startDetached("/bin/sh", {"-c", script});  // a failure leaves the application quitting alone
    quitNow();
}

}  // namespace zeltara
