#include <algorithm>
#include <set>

#include "ZeltCore/documents/DocumentReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/store/ImportedLogs.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/Attempt.hpp"
#include "Zeltara/Model/RefusalText.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara {
namespace {

// The scan's signature of the index; none when it cannot be read (the failure goes to
// `failures`), so that the scan reloads.
std::optional<std::string> signature(zelt::Database& db, zelt::ReadFailures& failures) {
    return zelt::readOrNothing([&]() -> std::optional<std::string> { return zelt::DocumentReads::scanSignature(db); },
                               &failures);
}

// Sends the locked PDFs that one of the settings' passwords opens back to the queue; how many.
Attempt<std::int64_t> retryLocked(zelt::Library& writer, const zelt::Settings& settings,
                                  const zelt::Pipeline::Environment& environment) {
    return attempt([&] { return zelt::Pipeline(writer, settings, environment).retryLocked(); });
}

constexpr const char retryFailedText[] = "Retrying password-protected PDFs failed: ";

// Every later document would fail the same way: the key is refused, its quota used up, or
// the service denies it what the run needs.
std::optional<std::string> refusalNotice(const zelt::OpenAIError& error) {
    return refusalText(error, "Processing stopped");
}

// How one document of a run ended, and whether the service refused the key.
struct DocumentOutcome {
    Attempt<std::monostate> attempt;
    std::optional<std::string> refusal;
};

// What the pending job found: the ids to process, and the document list when the retry has
// reopened a PDF, so that the run does not take it for locked still.
struct PendingList {
    std::vector<std::string> ids;
    std::optional<std::vector<DocRow>> rows;
    std::optional<std::string> retryFailure;
    zelt::ReadFailures failures;
};

}  // namespace

struct AppModel::ScanResult {
    // The summary's description.
    Attempt<std::string> scan;
    std::vector<zelt::UnlistedFolder> unlistedFolders;
    bool changed = true;
    zelt::ReadFailures failures;
};

// What a job of the pipeline on the open library takes along: the writing library, the
// settings and environment of its pipeline, and the session's Stop.
struct AppModel::PipelineJob {
    LibraryRef writer;
    zelt::Settings settings;
    zelt::Pipeline::Environment environment;
    std::stop_token stop;

    zelt::Pipeline pipeline() const { return zelt::Pipeline(*writer, settings, environment); }
};

AppModel::PipelineJob AppModel::pipelineJob() const {
    return {library(), settings(), env_->pipeline, sessionStopToken()};
}

// One processing run: its documents, where it stands, and its Stop.
struct ProcessingRun {
    std::vector<std::string> ids;
    zelt::PipelineOptions options;
    // Declared before the pipeline, which refers to its writing library: destroyed after it.
    AppModel::SessionRef session;
    std::shared_ptr<zelt::Pipeline> pipeline;
    std::shared_ptr<std::stop_source> stop;
    std::size_t next = 0;
    std::size_t completed = 0;
};

std::int64_t AppModel::pendingCount() const {
    std::int64_t count = 0;
    for (const DocRow& row : documents())
        count += waitsToBeProcessed(row) || (row.status == zelt::IndexStatus::locked && !row.unlistedFolder);
    return count + static_cast<std::int64_t>(pendingHealthExports().size());
}

std::int64_t AppModel::processableCount() const {
    return std::count_if(documents().begin(), documents().end(),
                         [](const DocRow& row) { return waitsToBeProcessed(row); });
}

std::int64_t AppModel::lockedCount() const {
    return std::count_if(documents().begin(), documents().end(), [](const DocRow& row) {
        return row.status == zelt::IndexStatus::locked && !row.unlistedFolder;
    });
}

std::int64_t AppModel::pendingPages() const {
    std::int64_t pages = 0;
    for (const DocRow& row : documents()) {
        if (waitsToBeProcessed(row)) pages += row.pageCount.value_or(0);
    }
    return pages;
}

std::int64_t AppModel::pendingUncounted() const {
    return std::count_if(documents().begin(), documents().end(),
                         [](const DocRow& row) { return waitsToBeProcessed(row) && !row.pageCount; });
}

void AppModel::scan() {
    // A rebuild ends with a scan of its own.
    if (!library() || readsOnly() || isScanning() || isRebuilding()) return;
    isScanning = true;
    activity = std::string("Scanning Medical folder…");
    runLongInBackground(
        this,
        [job = pipelineJob()] {
            ScanResult result;
            const auto before = signature(job.writer->db(), result.failures);
            // Documents indexed again from their newer records may differ in what the signature
            // leaves out (titles, tags, notes, values).
            bool reindexed = false;
            // The activity line stays "Scanning Medical folder…" throughout: no progress is shown.
            result.scan = attempt([&] {
                const zelt::ScanSummary summary = job.writer->scan(zelt::systemClock(), {}, job.stop);
                reindexed = summary.reindexed > 0;
                result.unlistedFolders = summary.unlistedFolders;
                zelt::throwIfCancelled(job.stop);
                job.pipeline().refreshPageCounts();
                return summary.description();
            });
            if (result.scan.value) {
                const auto after = signature(job.writer->db(), result.failures);
                result.changed = reindexed || !before || !after || *before != *after;
            }
            return result;
        },
        [this](ScanResult result) {
            if (!result.scan.stopped) {
                logReadFailures(result.failures);
                if (result.scan.value) {
                    append("Scan: " + *result.scan.value);
                } else {
                    appendFailure("Scan failed: ", *result.scan.failure);
                }
            }
            if (result.scan.failure && closeIfDamaged(*result.scan.failure)) {
                isScanning = false;
                activity = std::nullopt;
                return;
            }
            isScanning = false;
            activity = std::nullopt;
            if (result.scan.stopped) return;  // the user has quit or left the library: nothing more to show
            if (result.scan.value) {
                unlistedFolders = std::move(result.unlistedFolders);
                showDocuments(documents());
            }
            perf(std::string("scan finished, database ") + (result.changed ? "changed" : "unchanged"), 0);
            if (result.changed) {
                reload();
            } else {
                dbStamp_ = currentDBStamp();
            }
            checkHealthExports();
        });
}

void AppModel::process(std::vector<std::string> ids, zelt::PipelineOptions options) {
    std::erase_if(ids, [this](const std::string& id) {
        const auto row = document(id);
        return row && row->status == zelt::IndexStatus::locked;
    });
    if (!library() || readsOnly() || isProcessing() || isRebuilding()) return;
    if (ids.empty()) {
        if (lockedCount() > 0) {
            append("Nothing to process: the waiting files are password-protected PDFs. Open one and enter its "
                   "password.");
        }
        return;
    }
    settings = env_->loadSettings();
    if (!settings().hasAPIKey()) {
        append("Add your OpenAI API key in Settings (Ctrl+,) before processing.");
        return;
    }
    isProcessing = true;
    serviceRefusal = std::nullopt;
    auto run = std::make_shared<ProcessingRun>();
    run->ids = std::move(ids);
    run->options = options;
    run->session = session();
    run->pipeline = std::make_shared<zelt::Pipeline>(run->session->writer(), settings(), env_->pipeline);
    run->stop = std::make_shared<std::stop_source>();
    processingStop_ = run->stop;
    processNext(run);
}

void AppModel::processNext(std::shared_ptr<ProcessingRun> run) {
    if (run->next >= run->ids.size() || run->stop->stop_requested()) {
        finishProcessing(run);
        return;
    }
    const std::string id = run->ids[run->next];
    const std::string position =
        "[" + zelt::numbers::integer(static_cast<std::int64_t>(run->next + 1)) + "/" +
        zelt::numbers::integer(static_cast<std::int64_t>(run->ids.size())) + "] ";
    const auto row = document(id);
    const std::string name = row ? row->filename : id;
    activity = position + name;
    inWork_ = id;
    showDocuments(documents());

    const QPointer<AppModel> model(this);
    // A document may wait minutes on the model service.
    runLongInBackground(
        this,
        [run, id, position, model] {
            const zelt::Progress progress = [model, position](const zelt::ProgressStep& step) {
                onMainThread(model, [position, message = step.text](AppModel& self) {
                    self.activity = position + message;
                    self.append(message);
                });
            };
            DocumentOutcome outcome;
            outcome.attempt = attempt([&] {
                try {
                    run->pipeline->process(id, run->options, progress, run->stop->get_token());
                } catch (const zelt::OpenAIError& error) {
                    outcome.refusal = refusalNotice(error);
                    throw;
                }
            });
            return outcome;
        },
        [this, run, name](DocumentOutcome result) {
            const Attempt<std::monostate>& outcome = result.attempt;
            ++run->next;
            inWork_.reset();
            if (outcome.stopped) {
                append("Cancelled.");
                finishProcessing(run);
                return;
            }
            if (outcome.value) {
                ++run->completed;
            } else {
                appendFailure(name + ": FAILED — ", *outcome.failure);
                if (closeIfDamaged(*outcome.failure)) {
                    finishProcessing(run);
                    return;
                }
            }
            reload();
            if (result.refusal) {
                // The documents not tried yet stay as they are: each would only fail the same way.
                append(*result.refusal);
                serviceRefusal = result.refusal;
                finishProcessing(run);
                return;
            }
            processNext(run);
        });
}

void AppModel::finishProcessing(const std::shared_ptr<ProcessingRun>& run) {
    append("Finished " + zelt::numbers::integer(static_cast<std::int64_t>(run->completed)) + "/" +
           zelt::numbers::integer(static_cast<std::int64_t>(run->ids.size())) + " documents.");
    isProcessing = false;
    activity = std::nullopt;
    inWork_.reset();
    showDocuments(documents());
    reload();
}

void AppModel::showDocuments(std::vector<DocRow> rows) {
    for (DocRow& row : rows) {
        const zelt::UnlistedFolder* unlisted = zelt::unlistedFolderHolding(unlistedFolders(), row.path);
        row.unlistedFolder = unlisted ? std::optional(unlisted->path) : std::nullopt;
        if (inWork_ && row.id == *inWork_) {
            // Shown from the start of its work, before the run's own save reaches the index.
            if (zelt::waitsForProcessing(row.status) || row.status == zelt::IndexStatus::processed) {
                row.status = zelt::IndexStatus::processing;
                row.statusDetail.reset();
            }
        } else if (row.status == zelt::IndexStatus::processing) {
            row.status = zelt::IndexStatus::new_;
        }
    }
    documents = std::move(rows);
}

void AppModel::stopProcessing() {
    if (processingStop_) processingStop_->request_stop();
}

void AppModel::processPending() {
    if (!library()) return;
    // All of it on the writing library in the background, in this order: the locked PDFs that a
    // saved password opens now are sent back to the queue, so that this run processes them too;
    // then the pending list is read. The current settings, not a fresh load, give the passwords.
    const PipelineJob job = pipelineJob();
    runLongInBackground(
        this,
        [job] {
            PendingList pending;
            const Attempt<std::int64_t> retried = retryLocked(*job.writer, job.settings, job.environment);
            pending.retryFailure = retried.failure;
            // A list that cannot be read counts as empty.
            zelt::Database& db = job.writer->db();
            pending.ids = zelt::readOrNothing([&] { return zelt::Pipeline::pendingIDs(db); }, &pending.failures);
            // A table imported as a measurement log waits for nothing: its readings are in.
            const std::set<std::string> logs =
                zelt::readOrNothing([&] { return zelt::importedLogDocuments(db); }, &pending.failures);
            std::erase_if(pending.ids, [&](const std::string& id) { return logs.contains(id); });
            if (retried.value.value_or(0) > 0) {
                pending.rows = zelt::readOrNothing(
                    [&]() -> std::optional<std::vector<DocRow>> { return zelt::DocumentReads::listed(db, &pending.failures); },
                    &pending.failures);
            }
            zelt::throwIfCancelled(job.stop);  // no run starts after a quit
            return pending;
        },
        [this, writer = job.writer](PendingList pending) {
            if (library() != writer) return;  // the list is of a library left meanwhile
            if (pending.retryFailure) append(retryFailedText + *pending.retryFailure);
            logReadFailures(pending.failures);
            if (pending.rows) showDocuments(std::move(*pending.rows));
            // A file in a folder that cannot be listed would only fail: it waits for its folder.
            std::set<std::string> unlisted;
            for (const DocRow& row : documents())
                if (row.unlistedFolder) unlisted.insert(row.id);
            std::erase_if(pending.ids, [&](const std::string& id) { return unlisted.contains(id); });
            process(std::move(pending.ids), {});
        });
}

void AppModel::retryLockedPDFs() {
    if (!library() || lockedCount() == 0) return;
    // The session's writing library, so the records it unlocks are written under the same
    // document locks as every other writer's.
    const LibraryRef writer = library();
    const auto loadSettings = env_->loadSettings;
    const zelt::Pipeline::Environment pipelineEnvironment = env_->pipeline;
    runLongInBackground(
        this, [writer, loadSettings, pipelineEnvironment] { return retryLocked(*writer, loadSettings(), pipelineEnvironment); },
        [this](Attempt<std::int64_t> outcome) {
            // A retry that failed opens nothing; it says why in the log rather than nothing.
            if (outcome.failure) appendFailure(retryFailedText, *outcome.failure);
            const std::int64_t count = outcome.value.value_or(0);
            if (count <= 0) return;
            append(zelt::text::counted(count, "password-protected PDF") +
                   " opened with a saved password and can now be processed.");
            reload();
        });
}

}  // namespace zeltara
