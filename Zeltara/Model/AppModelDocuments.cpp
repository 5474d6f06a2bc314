/*
 * Carries out the changes users make to documents and answers questions about the lists already
 * loaded. A change runs as a job that is handed the writing library; where the model has to
 * follow, a second callback then updates the selection, the settings or the trash targets. The
 * look-ups go through the lists held in the model and do not touch the database. The search for
 * duplicates is the one question that reads the library, so it runs in the background and answers
 * through a callback.
 */
#include <algorithm>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {

// `ids` may include `into`, which must not be trashed with the rest: merging a, b and c into b
// merges all three ids and trashes a and c.
void AppModel::merge(const std::vector<std::string>& ids, const std::string& into, bool trashOthers) {
    std::vector<std::string> others;
    for (const std::string& id : ids) {
        if (id != into) others.push_back(id);
    }
    changeLibrary(
        [ids, into, trashOthers, others](zelt::Library& writer, const std::stop_token& stop) {
            writer.merge(ids, into);
            // Only after the merge has succeeded.
            if (trashOthers) writer.trash(others, {}, stop);
        },
        nullptr, [this, into](const ChangeOutcome&) { selectedDocIDs = std::set<std::string>{into}; });
}

void AppModel::unlock(const std::string& id, const std::string& password, const QObject* context,
                      std::function<void(bool unlocked, std::optional<zelt::SecretsPlace> saved)> done) {
    // The settings are read afresh with the change (reading the keyring may take a while); the
    // library adds the password to them when it opens the PDF, and saves them as every screen does.
    auto fresh = std::make_shared<zelt::Settings>();
    // Shared by the job, which fills `fresh` and `saved`, and the callback, which reads them once
    // the job is over.
    auto saved = std::make_shared<std::optional<zelt::SecretsPlace>>();
    const QPointer<const QObject> guard(context);
    changeLibrary(
        [loadSettings = env_->loadSettings, saveSettings = env_->saveSettings, fresh, saved, id,
         password](zelt::Library& writer, const std::stop_token&) {
            *fresh = loadSettings();
            *saved = writer.unlock(id, password, *fresh, saveSettings);
        },
        nullptr,
        [this, fresh, saved, guard, hasContext = context != nullptr, done = std::move(done)](const ChangeOutcome& outcome) {
            const bool unlocked = outcome.value.has_value();
            // The model takes the settings over only on success; after a failed unlock it keeps
            // those it had.
            if (unlocked) settings = *fresh;
            // A guard made from no context looks the same as one whose object is gone, hence
            // `hasContext`: without a context `done` is called regardless, with one only while
            // that object lives.
            if (done && (!hasContext || guard)) done(unlocked, unlocked ? *saved : std::nullopt);
        });
}

// The ids are copied at the start, so the job and the clean-up after it work on the same documents
// even if the targets change meanwhile.
void AppModel::confirmTrash() {
    const std::vector<std::string> ids = trashTargets();
    changeLibrary(
        [ids](zelt::Library& writer, const std::stop_token& stop) { writer.trash(ids, {}, stop); }, nullptr,
        [this, ids](const ChangeOutcome&) {
            if (alertMessage() && !hasFullDiskAccess()) showFullDiskAccessPrompt = true;
            // Takes out just the trashed ids; other documents selected in the meantime stay
            // selected.
            selectedDocIDs.modify([&](std::set<std::string>& selected) {
                for (const std::string& id : ids) selected.erase(id);
            });
            // The screens may have asked about other documents while these were moved; that stays.
            if (trashTargets() == ids) trashTargets = std::vector<std::string>{};
        });
}

// With no library to write to, the edit is dropped and the lists are reloaded. Otherwise `edit`
// runs later, inside the queued change, so it must own whatever it captures.
void AppModel::updateEdits(const std::string& id, std::function<void(zelt::UserEdits&)> edit) {
    if (!library()) {
        reload();
        return;
    }
    enqueueChange([id, edit = std::move(edit)](zelt::Library& writer,
                                               const std::stop_token&) { writer.updateUserEdits(id, edit); },
                  {}, true);
}

// None both for no id and for an id that is not in the loaded list.
std::optional<DocRow> AppModel::document(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    for (const DocRow& row : documents()) {
        if (row.id == *id) return row;
    }
    return std::nullopt;
}

std::vector<DocRow> AppModel::activeDocuments() const {
    std::vector<DocRow> rows;
    for (const DocRow& row : documents()) {
        if (zelt::isActive(row.status)) rows.push_back(row);
    }
    return rows;
}

// The most used tags come first, ties in text order: with rx on 3 documents, lab on 3 and bill on
// 1, the map gives bill, lab, rx and the sort makes it lab, rx, bill.
std::vector<std::string> AppModel::allTags() const {
    std::map<std::string, std::int64_t> counts;
    for (const DocRow& row : documents()) {
        for (const std::string& tag : row.tagList()) ++counts[tag];
    }
    std::vector<std::pair<std::string, std::int64_t>> ordered(counts.begin(), counts.end());
    // The map is in plain text order already; a stable sort by count keeps it for ties.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> tags;
    // The pairs are copies with a plain string as key, so it can be moved out; the map's own keys
    // are const.
    for (auto& entry : ordered) tags.push_back(std::move(entry.first));
    return tags;
}

// Counts messages by thread: two in thread A and one in thread B give A 2 and B 1. A thread
// without a loaded message has no entry.
std::map<std::string, std::int64_t> AppModel::threadSizes() const {
    std::map<std::string, std::int64_t> sizes;
    for (const auto& entry : emails()) ++sizes[entry.second.thread()];
    return sizes;
}

// Without a session `done` is called before this returns, otherwise later, so a caller must be
// ready for both.
void AppModel::duplicateCandidates(std::function<void(std::vector<std::vector<std::string>>)> done) {
    const SessionRef target = session();
    if (!target) {
        done({});
        return;
    }
    using Groups = std::vector<std::vector<std::string>>;
    runInBackground(
        this,
        [target] {
            // The groups that could be found; what failed goes to the log.
            std::pair<Groups, zelt::ReadFailures> found;
            found.first = valueOrNothing([&] { return target->reader().duplicateCandidates(&found.second); }, found.second);
            return found;
        },
        [this, done = std::move(done)](std::pair<Groups, zelt::ReadFailures> found) {
            // Logging comes first because it may close the library as damaged; `done` then finds
            // the model already in its new state.
            logReadFailures(found.second);
            done(std::move(found.first));
        });
}

}  // namespace zeltara
