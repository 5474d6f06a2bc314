/*
 * Hands out settings functions and client options from the environment, and rebuilds the library's
 * index in the background. A rebuild starts only while no writer is busy, and its own flag then
 * makes it count as one until the job's completion clears it.
 */
#include <QPointer>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {

AppModel::SettingsStore AppModel::settingsStore() const {
    return {env_->loadSettings, env_->saveSettings, env_->readSettings};
}

zelt::OpenAIClientOptions AppModel::modelClientOptions() const { return env_->pipeline.client; }

bool AppModel::writerBusy() const {
    return isScanning() || isProcessing() || isImportingHealth() || isChanging() || backupBusy() || isRebuilding();
}

bool AppModel::rebuildIndex(const QObject* context, RebuildDone done) {
    // On false nothing was started and `done` is never called.
    if (!library() || readsOnly() || isOpening() || writerBusy()) return false;
    isRebuilding = true;
    activity = std::string("Rebuilding the index…");
    runLongInBackground(
        this,
        [writer = library(), stop = sessionStopToken()] {
            return attempt([&] {
                zelt::throwIfCancelled(stop);
                writer->rebuildIndex({}, stop);
            });
        },
        [this, context = QPointer<const QObject>(context), done = std::move(done)](ChangeOutcome outcome) {
            // Cleared before the check for a Stop, or writerBusy() would stay true after one.
            isRebuilding = false;
            activity = std::nullopt;
            if (outcome.stopped) return;  // the user has quit or left the library
            reload();
            // A failed rebuild is reported too; a null `context` drops `done`.
            if (context && done) done(outcome);
        });
    return true;
}

}  // namespace zeltara
