/*
 * Decides when the full disk access sheet and its notice show, and follows a request for access
 * until it is granted or dismissed. A stored waiting flag carries the request across restarts:
 * opening the settings sets it, and a grant or a dismissal clears it. While it is set, a timer
 * repeats the probe; each probe runs in the background and its answer changes the model's
 * properties afterwards.
 */
#include <QTimer>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

// Linux has no per-application file access control: the probe answers "granted". The flow's
// state machine stays, so the sheet the launch argument asks for still shows and a stored
// waiting flag from an earlier run still finishes.

namespace zeltara {

// The waiting flag is read before the probe starts, so the answer is judged by the state at the
// call.
void AppModel::checkAccessAtOpen(const LaunchArguments& arguments) {
    const bool waiting = flagOf(*env_->defaults, keys::fullDiskAccessWaiting);
    auto probe = env_->hasFullDiskAccess;
    runInBackground(this, [probe] { return probe(); },
                    [this, waiting, arguments](bool present) {
                        hasFullDiskAccess = present;
                        if (waiting) {
                            if (present) {
                                diskAccessGranted();
                            } else {
                                // The request was made in an earlier run, whose timer ended with
                                // it, so the checks have to be started again here.
                                diskAccessNotice = DiskAccessNotice::waiting;
                                startDiskAccessChecks();
                            }
                        } else if (!present && !flagOf(*env_->defaults, keys::fullDiskAccessPromptDismissed) &&
                                   (arguments.empty() || arguments.contains("showFullDiskAccessSheet"))) {
                            showFullDiskAccessPrompt = true;
                        }
                        if (arguments.contains("showFullDiskAccessSheet")) {
                            // Set whatever the probe answered; without it the next
                            // refreshFullDiskAccess that finds access would hide the sheet again.
                            forceDiskAccessSheet = true;
                            showFullDiskAccessPrompt = true;
                        }
                        testRestartIfAsked(arguments);
                    });
}

void AppModel::refreshFullDiskAccess() {
    const bool waiting = flagOf(*env_->defaults, keys::fullDiskAccessWaiting);
    auto probe = env_->hasFullDiskAccess;
    runInBackground(this, [probe] { return probe(); },
                    [this, waiting](bool here) {
                        hasFullDiskAccess = here;
                        if (here) {
                            if (!forceDiskAccessSheet()) showFullDiskAccessPrompt = false;
                            if (waiting) diskAccessGranted();
                        }
                        // A fresh process has no more access than this one here.
                    });
}

void AppModel::openFullDiskAccessSettings() {
    showFullDiskAccessPrompt = false;
    env_->defaults->setBoolean(keys::fullDiskAccessWaiting.name, true);
    diskAccessNotice = DiskAccessNotice::waiting;
    startDiskAccessChecks();
    // There is no settings pane to open; the sheet explains where access is given.
}

void AppModel::startDiskAccessChecks() {
    // One round of checks at a time. Each timer keeps the stop source it was made with, so the old
    // timer sees its own stop and not the new source put in the member.
    if (diskAccessStop_) diskAccessStop_->request_stop();
    auto stop = std::make_shared<std::stop_source>();
    diskAccessStop_ = stop;
    auto* timer = new QTimer(this);
    timer->setInterval(env_->timings.diskAccessPoll);
    connect(timer, &QTimer::timeout, this, [this, stop, timer] {
        // A stopped timer ends itself at its next tick, up to one interval later. It is deleted
        // later, not at once, because this runs inside its own signal.
        if (stop->stop_requested() || !flagOf(*env_->defaults, keys::fullDiskAccessWaiting)) {
            timer->deleteLater();
            return;
        }
        refreshFullDiskAccess();
    });
    timer->start();
}

void AppModel::diskAccessGranted() {
    env_->defaults->setBoolean(keys::fullDiskAccessWaiting.name, false);
    if (diskAccessStop_) diskAccessStop_->request_stop();
    diskAccessNotice = DiskAccessNotice::granted;
    QTimer::singleShot(env_->timings.grantedNotice, this, [this] {
        // A new request may have been made while the timer ran; its "waiting" notice must stay.
        if (diskAccessNotice() == DiskAccessNotice::granted) diskAccessNotice = std::nullopt;
    });
}

void AppModel::dismissDiskAccessNotice() {
    // Clearing the flag also keeps the next launch from taking up the request again.
    env_->defaults->setBoolean(keys::fullDiskAccessWaiting.name, false);
    if (diskAccessStop_) diskAccessStop_->request_stop();
    diskAccessNotice = std::nullopt;
}

}  // namespace zeltara
