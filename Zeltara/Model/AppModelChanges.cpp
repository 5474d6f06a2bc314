#include <utility>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {

void AppModel::changeLibrary(Change change, const QObject* context, ChangeDone then) {
    if (then && context) {
        ChangeDone guarded = [guard = QPointer<const QObject>(context),
                              then = std::move(then)](const ChangeOutcome& outcome) {
            if (guard) then(outcome);
        };
        enqueueChange(std::move(change), std::move(guarded), false);
        return;
    }
    enqueueChange(std::move(change), std::move(then), false);
}

void AppModel::enqueueChange(Change change, ChangeDone after, bool logFailureAsSave) {
    if (!library() || readsOnly()) {
        if (after) after(ChangeOutcome{});
        return;
    }
    changes_.push_back({library(), sessionStopToken(), std::move(change), std::move(after), logFailureAsSave});
    isChanging = true;
    // One at a time, in the order asked: a tag added and removed again ends removed.
    if (changes_.size() == 1) startNextChange();
}

void AppModel::startNextChange() {
    if (changes_.empty()) {
        isChanging = false;
        return;
    }
    const PendingChange& next = changes_.front();
    runInBackground(
        this,
        [writer = next.writer, stop = next.stop, change = next.change] {
            return attempt([&] {
                zelt::throwIfCancelled(stop);  // the library was left, or the application quits
                change(*writer, stop);
            });
        },
        [this](ChangeOutcome outcome) {
            // Stays first until its follow-up has run, so a change asked for by the follow-up
            // waits its turn.
            PendingChange& done = changes_.front();
            if (outcome.failure && closeIfDamaged(*outcome.failure)) {
                // The error page says what happened and offers the way forward.
            } else if (outcome.failure && done.logFailureAsSave) {
                appendFailure("Save failed: ", *outcome.failure);
            } else {
                if (outcome.failure) alertMessage = shownFailure("A change failed: ", *outcome.failure);
                reload();
            }
            if (done.after) done.after(outcome);
            changes_.pop_front();
            startNextChange();
        });
}

}  // namespace zeltara
