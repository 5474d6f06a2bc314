#pragma once

// The application's mail imports: one at a time, whichever sheet asks, and finished even when
// the sheet that started one has closed (the activity log's line, then a scan of the Medical
// folder so the new files reach Inbox & Processing).
//
// Threads: lives on the main thread as a child of the model (one per model, found or made by
// `of`); an import's work runs on the thread pool with copies of what it needs, and its
// outcome comes back to the main thread. The import state file is written only through the
// core (`importMessages`, `State::update`), which serialises its writers.

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <stop_token>
#include <vector>

#include "ZeltCore/mail/MailImportRun.hpp"
#include "Zeltara/Model/Attempt.hpp"

namespace zeltara {
class AppModel;
}

namespace zeltara::mailimport {

class MailJobs final : public QObject {
    Q_OBJECT
public:
    using Outcome = Attempt<zelt::MailImport::ImportOutcome>;
    using Done = std::function<void(const Outcome&)>;
    // What an import does off the main thread; `importMessages` unless a test replaces it.
    using Work = std::function<zelt::MailImport::ImportOutcome(
        const std::vector<zelt::MailImport::Message>& messages, const zelt::MailImport::Mailbox& mailbox,
        const zelt::LibraryPaths& paths, std::stop_token stop)>;

    static MailJobs& of(AppModel& model);
    ~MailJobs() override;

    bool importing() const { return importing_; }

    // Imports `messages` of `mailbox` into the open library. False, doing nothing, while
    // another import runs or no library is open. `done` hears the outcome on the main thread
    // unless `context` is gone by then; a failure nobody hears goes to the activity log.
    bool startImport(std::vector<zelt::MailImport::Message> messages, zelt::MailImport::Mailbox mailbox,
                     const QObject* context, Done done);

    void setWork(Work work) { work_ = std::move(work); }

    // Saves the user's rules into the stored import state, changing nothing else of it, off
    // the main thread; `done` hears the failure's text (none on success) unless `context` is
    // gone by then.
    using SaveRules = std::function<void(const zelt::LibraryPaths& paths, const zelt::MailImport::Rules& rules)>;
    void saveRules(const zelt::MailImport::Rules& rules, const QObject* context,
                   std::function<void(std::optional<std::string> failure)> done);
    // What a save does; `State::update` unless a test replaces it.
    void setSaveRules(SaveRules save) { saveRules_ = std::move(save); }

signals:
    void importingChanged(bool importing);

private:
    explicit MailJobs(AppModel& model);
    void finish(const Outcome& outcome, const std::string& mailboxName);
    // A scan of the Medical folder, after the one that runs now if one does.
    void scanMedicalFolder();

    AppModel& model_;
    Work work_;
    SaveRules saveRules_;
    bool importing_ = false;
    // Requested when the model goes: an import then stops between two messages.
    std::stop_source stop_;
};

}  // namespace zeltara::mailimport
