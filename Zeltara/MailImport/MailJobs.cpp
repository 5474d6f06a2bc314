/*
 * Runs imports and rule saves on the thread pool and handles their outcomes on the main thread.
 * `startImport` raises the `importing_` flag and hands the job copies of the work function, paths
 * and messages; `finish` lowers the flag, writes the log line and asks for a folder scan before
 * the caller's callback runs. Each job copies `work_` or `saveRules_` when it starts, so replacing
 * one affects later jobs only.
 */
#include "Zeltara/MailImport/MailJobs.hpp"

#include <QPointer>

#include <memory>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara::mailimport {
namespace {

const char* const jobsName = "mailJobs";

}  // namespace

MailJobs& MailJobs::of(AppModel& model) {
    // The constructor sets this name and makes the model the parent, which is how a second call
    // finds the first call's object.
    if (auto* existing = model.findChild<MailJobs*>(QString::fromLatin1(jobsName), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new MailJobs(model);
}

MailJobs::MailJobs(AppModel& model) : QObject(&model), model_(model) {
    setObjectName(QString::fromLatin1(jobsName));
    // Attachments cannot be fetched through a mail program here: only what is on disk is saved.
    work_ = [](const std::vector<zelt::MailImport::Message>& messages, const zelt::MailImport::Mailbox& mailbox,
               const zelt::LibraryPaths& paths, std::stop_token stop) {
        return zelt::MailImport::importMessages(messages, mailbox, paths, false, {}, std::move(stop));
    };
    saveRules_ = [](const zelt::LibraryPaths& paths, const zelt::MailImport::Rules& rules) {
        zelt::MailImport::State::update(paths, [&](zelt::MailImport::State& stored) { stored.rules = rules; });
    };
}

// A running import holds its own token of this source, so the request still reaches it after this
// object is gone.
MailJobs::~MailJobs() { stop_.request_stop(); }

bool MailJobs::startImport(std::vector<zelt::MailImport::Message> messages, zelt::MailImport::Mailbox mailbox,
                           const QObject* context, Done done) {
    if (importing_ || !model_.library()) return false;
    // Raised before the signal and the job, so a slot that asks for another import is already
    // refused.
    importing_ = true;
    emit importingChanged(true);
    // Copied first, because `mailbox` is moved into the job below and `finish` still needs the
    // name.
    const std::string name = mailbox.name;
    runLongInBackground(
        this,
        [work = work_, messages = std::move(messages), mailbox = std::move(mailbox), paths = model_.library()->paths(),
         stop = stop_.get_token()] {
            // A Stop (the model going) ends the job without an outcome.
            Outcome outcome = attempt([&] { return work(messages, mailbox, paths, stop); });
            if (outcome.stopped) throw zelt::Cancelled();
            return outcome;
        },
        [this, name, context = QPointer<const QObject>(context), done = std::move(done)](Outcome outcome) {
            // Comes before `done`, so the callback sees `importing()` false and may start the next
            // import.
            finish(outcome, name);
            if (context && done) {
                done(outcome);
            } else if (outcome.failure) {
                model_.appendFailure("Mail import failed: ", *outcome.failure);
            }
        });
    return true;
}

void MailJobs::saveRules(const zelt::MailImport::Rules& rules, const QObject* context,
                         std::function<void(std::optional<std::string>)> done) {
    if (!model_.library()) return;
    runInBackground(
        this,
        [save = saveRules_, paths = model_.library()->paths(), rules] { return attempt([&] { save(paths, rules); }); },
        [context = QPointer<const QObject>(context), done = std::move(done)](const Attempt<std::monostate>& outcome) {
            if (context && done) done(outcome.failure);
        });
}

void MailJobs::finish(const Outcome& outcome, const std::string& mailboxName) {
    importing_ = false;
    emit importingChanged(false);
    // A failed import has no value: it gets no success line and no scan.
    if (!outcome.value) return;
    const zelt::MailImport::ExportResult& result = outcome.value->result;
    model_.append(importLogLine(result, mailboxName));
    if (result.messages > 0) scanMedicalFolder();
}

void MailJobs::scanMedicalFolder() {
    if (!model_.isScanning()) {
        model_.scan();
        return;
    }
    // A scan that started before the files were written may have missed them.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = model_.isScanning.onChange(this, [this, connection] {
        if (model_.isScanning()) return;
        // Disconnecting first makes this a one-time handler; otherwise the end of the scan started
        // below would start yet another.
        QObject::disconnect(*connection);
        model_.scan();
    });
}

}  // namespace zeltara::mailimport
