#include <algorithm>

#include "ZeltCore/documents/DocumentReads.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackgroundJob.hpp"

namespace zeltara {
namespace {

// The scan's signature of the index; none when it cannot be read, so that the scan reloads.
std::optional<std::string> signature(zelt::Database& db) {
    try {
        return zelt::DocumentReads::scanSignature(db);
    } catch (const zelt::DatabaseError&) {
        return std::nullopt;
    }
}

// Delivers `step` to the main thread, in the order sent, unless the model is gone.
template <class Step>
void onMainThread(const QPointer<AppModel>& model, Step step) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, step = std::move(step)]() mutable {
            if (model) step(*model);
        },
        Qt::QueuedConnection);
}

}  // namespace

struct AppModel::ScanResult {
    std::optional<std::string> summary;
    std::string error;
    bool changed = true;
};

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
        count += zelt::waitsForProcessing(row.status) || row.status == zelt::IndexStatus::locked;
    return count + static_cast<std::int64_t>(pendingHealthExports().size());
}

std::int64_t AppModel::processableCount() const {
    return std::count_if(documents().begin(), documents().end(),
                         [](const DocRow& row) { return zelt::waitsForProcessing(row.status); });
}

std::int64_t AppModel::lockedCount() const {
    return std::count_if(documents().begin(), documents().end(),
                         [](const DocRow& row) { return row.status == zelt::IndexStatus::locked; });
}

std::int64_t AppModel::pendingPages() const {
    std::int64_t pages = 0;
    for (const DocRow& row : documents()) {
        if (zelt::waitsForProcessing(row.status)) pages += row.pageCount.value_or(1);
    }
    return pages;
}

void AppModel::scan() {
    if (!library() || isScanning()) return;
    isScanning = true;
    activity = std::string("Scanning Medical folder…");
    const LibraryRef writer = library();
    const zelt::Settings copy = settings();
    const zelt::Pipeline::Environment pipelineEnvironment = env_.pipeline;
    runInBackground(
        this,
        [writer, copy, pipelineEnvironment] {
            ScanResult result;
            try {
                const auto before = signature(writer->db());
                const zelt::ScanSummary summary = writer->scan();
                zelt::Pipeline(*writer, copy, pipelineEnvironment).refreshPageCounts();
                const auto after = signature(writer->db());
                result.changed = !before || !after || *before != *after;
                result.summary = summary.description();
            } catch (const std::exception& error) {
                result.error = error.what();
                result.changed = true;
            }
            return result;
        },
        [this](ScanResult result) {
            append(result.summary ? "Scan: " + *result.summary : "Scan failed: " + result.error);
            isScanning = false;
            activity = std::nullopt;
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
    if (!library() || isProcessing()) return;
    if (ids.empty()) {
        if (lockedCount() > 0) {
            append("Nothing to process: the waiting files are password-protected PDFs. Open one and enter its "
                   "password.");
        }
        return;
    }
    settings = env_.loadSettings();
    if (!settings().hasAPIKey()) {
        append("Add your OpenAI API key in Settings (Ctrl+,) before processing.");
        return;
    }
    isProcessing = true;
    auto run = std::make_shared<ProcessingRun>();
    run->ids = std::move(ids);
    run->options = options;
    run->session = session();
    run->pipeline = std::make_shared<zelt::Pipeline>(run->session->writer(), settings(), env_.pipeline);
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

    const QPointer<AppModel> model(this);
    runInBackground(
        this,
        [run, id, position, model]() -> std::pair<int, std::string> {
            const zelt::Progress progress = [model, position](const zelt::ProgressStep& step) {
                onMainThread(model, [position, message = step.text](AppModel& self) {
                    self.activity = position + message;
                    self.append(message);
                });
            };
            try {
                run->pipeline->process(id, run->options, progress, run->stop->get_token());
                return {0, {}};
            } catch (const zelt::Cancelled&) {
                return {1, {}};
            } catch (const std::exception& error) {
                return {2, error.what()};
            }
        },
        [this, run, name](std::pair<int, std::string> outcome) {
            ++run->next;
            if (outcome.first == 1) {
                append("Cancelled.");
                finishProcessing(run);
                return;
            }
            if (outcome.first == 0) {
                ++run->completed;
            } else {
                append(name + ": FAILED — " + outcome.second);
            }
            reload();
            processNext(run);
        });
}

void AppModel::finishProcessing(const std::shared_ptr<ProcessingRun>& run) {
    append("Finished " + zelt::numbers::integer(static_cast<std::int64_t>(run->completed)) + "/" +
           zelt::numbers::integer(static_cast<std::int64_t>(run->ids.size())) + " documents.");
    isProcessing = false;
    activity = std::nullopt;
    reload();
}

void AppModel::stopProcessing() {
    if (processingStop_) processingStop_->request_stop();
}

void AppModel::processPending() {
    if (!library()) return;
    // Locked PDFs that a password known now opens are retried in the background and join the
    // queue; the pending list itself is only a read.
    retryLockedPDFs();
    std::vector<std::string> ids;
    try {
        ids = zelt::Pipeline::pendingIDs(*readConnection());
    } catch (const std::exception&) {
        ids.clear();
    }
    process(std::move(ids), {});
}

void AppModel::retryLockedPDFs() {
    if (!library() || lockedCount() == 0) return;
    // The session's writing library, so the records it unlocks are written under the same
    // document locks as every other writer's.
    const SessionRef keep = session();
    const auto loadSettings = env_.loadSettings;
    const zelt::Pipeline::Environment pipelineEnvironment = env_.pipeline;
    runInBackground(
        this,
        [keep, loadSettings, pipelineEnvironment]() -> std::pair<std::int64_t, std::optional<std::string>> {
            try {
                return {zelt::Pipeline(keep->writer(), loadSettings(), pipelineEnvironment).retryLocked(), std::nullopt};
            } catch (const std::exception& error) {
                return {0, std::string(error.what())};
            }
        },
        [this](std::pair<std::int64_t, std::optional<std::string>> outcome) {
            // A retry that failed opens nothing; it says why in the log rather than nothing.
            if (outcome.second) append("Retrying password-protected PDFs failed: " + *outcome.second);
            const std::int64_t count = outcome.first;
            if (count <= 0) return;
            append(zelt::numbers::integer(count) + " password-protected PDF" + (count == 1 ? "" : "s") +
                   " opened with a saved password and can now be processed.");
            reload();
        });
}

}  // namespace zeltara
