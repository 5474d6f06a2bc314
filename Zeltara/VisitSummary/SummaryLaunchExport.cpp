#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Log.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/TerminationSignals.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"
#include "Zeltara/VisitSummary/NotBroughtBack.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"
#include "Zeltara/VisitSummary/UnreadSummary.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"

namespace zeltara::visitsummary {
namespace {

constexpr const char* exportFailed = "Visit summary export failed: ";

// Why the run failed, and for a database that is damaged (or was moved away meanwhile) the way
// forward, which is Zelt's: no run can read such a database, and only a new one gets past it.
std::string failureLine(const AppModel& model, const std::string& reason, bool damaged = false) {
    if (!damaged && !model.databaseDamaged()) return exportFailed + reason;
    return exportFailed + reason + " In Zelt, “" + std::string(texts::rebuildAction) +
           "” makes it anew from the record files.";
}

// The summary, or why it could not be built, and what its index could not bring back.
struct Built {
    std::optional<zelt::VisitSummary> summary;
    std::optional<std::string> failure;
    std::vector<std::string> notBroughtBack;
    // What the run's scan passed over, or where the run may not scan, what a scan passes over
    // ("path: reason"): not in the index the summary reads.
    std::vector<std::string> passedOver;
    // The records the run's scan made anew in place of ones it could not read ("path: …"): in the
    // index as they were, so not lacking from the page, but named.
    std::vector<std::string> madeAnew;
    // Where the run may not scan, the records a scan could not read whose documents the index
    // holds ("path: …"): the page holds what the index has of them, so they are named, not as
    // lacking.
    std::vector<std::string> unreadRecords;
    // The failure is the database's, which needs a new one (damaged or moved away).
    bool damaged = false;
};

// Where an export run is: SIGTERM or SIGINT ends it at once until it writes its file; while it
// writes, the stop waits for the write to end and takes the file away.
enum class ExportPhase { waiting, writing, ended };
struct ExportRun {
    ExportPhase phase = ExportPhase::waiting;
    std::optional<std::string> stoppedBy;  // the signal's name
};

void failStopped(AppModel& model, const std::string& signal) {
    unattended::fail(model, exportFailed + ("stopped by " + signal + "; no summary was written."));
}

// The summary of `library` as of `today`; for an index this run made anew, what it lacks.
Built summaryOf(zelt::Library& library, zelt::Date today, bool rebuilt) {
    Built built{zelt::VisitSummary::build(library, today), std::nullopt, {}};
    if (rebuilt) built.notBroughtBack = notBroughtBack(library);
    return built;
}

// Once the file is in its place: what the page lacks is named, one line each, and the run ends
// with 3 (made, but incomplete) when there is any.
void finishWritten(AppModel& model, const std::filesystem::path& target, const Built& built) {
    if (built.summary->noneProcessed) unattended::note(model, noneProcessedNote);
    model.append("Wrote visit summary to " + target.string());
    if (built.notBroughtBack.empty() && built.passedOver.empty() && built.madeAnew.empty() &&
        built.unreadRecords.empty()) {
        model.finishUnattended(0);
        return;
    }
    if (!built.notBroughtBack.empty()) {
        unattended::note(model,
                         "The visit summary was made, but is incomplete. Zelt made its index anew from the record "
                         "files, which do not hold what was imported into the index before; it lacks:");
        for (const std::string& line : built.notBroughtBack) unattended::note(model, line);
    }
    if (!built.passedOver.empty()) {
        unattended::note(model, std::string(built.notBroughtBack.empty()
                                                ? "The visit summary was made, but is incomplete. It lacks"
                                                : "It also lacks") +
                                    " what Zelt's scan of the Medical folder passed over:");
        for (const std::string& line : built.passedOver) unattended::note(model, line);
    }
    if (!built.madeAnew.empty()) {
        unattended::note(model, built.notBroughtBack.empty() && built.passedOver.empty()
                                    ? "The visit summary was made. Zelt's scan of the Medical folder could not read "
                                      "these records and made them anew from the index and the documents' own files:"
                                    : "Zelt's scan also could not read these records and made them anew from the "
                                      "index and the documents' own files:");
        for (const std::string& line : built.madeAnew) unattended::note(model, line);
    }
    if (!built.unreadRecords.empty()) {
        unattended::note(model, built.notBroughtBack.empty() && built.passedOver.empty() && built.madeAnew.empty()
                                    ? "The visit summary was made. Zelt's scan of the Medical folder could not read "
                                      "these records; the summary holds what the index has of them:"
                                    : "Zelt's scan also could not read these records; the summary holds what the "
                                      "index has of them:");
        for (const std::string& line : built.unreadRecords) unattended::note(model, line);
    }
    model.finishUnattended(unattended::incomplete);
}

void writeBuilt(AppModel& model, QObject& job, const std::filesystem::path& target, Built built,
                const std::shared_ptr<ExportRun>& run) {
    loadPageFonts();
    const PdfRequest request{
        .paper = printerPaper(), .fit = summaryFitOptions(model.defaults()), .now = model.clock().now()};
    run->phase = ExportPhase::writing;
    const zelt::VisitSummary summary = *built.summary;
    runInBackground(
        &job,
        [summary, request, target]() -> std::optional<std::string> {
            try {
                writeSummaryPdf(summary, target, request);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [&model, &job, target, built = std::move(built), run](const std::optional<std::string>& failure) {
            job.deleteLater();
            run->phase = ExportPhase::ended;
            if (run->stoppedBy) {
                std::error_code ignored;
                if (!failure) std::filesystem::remove(target, ignored);
                failStopped(model, *run->stoppedBy);
                return;
            }
            if (failure) {
                unattended::fail(model, exportFailed + *failure);
                return;
            }
            finishWritten(model, target, built);
        });
}

// Builds the summary on a library of the open session's readers, then writes it; every path
// ends the run. The work lives as long as `context`.
void buildAndWrite(AppModel& model, QObject& context, const std::filesystem::path& target,
                   const std::shared_ptr<ExportRun>& run) {
    auto* job = new QObject(&context);
    runInBackground(
        job,
        [session = model.session(), library = model.readingLibrary(), today = model.clock().now()]() -> Built {
            try {
                if (session) {
                    using BroughtUp = zelt::LibrarySession::BroughtUp;
                    const BroughtUp broughtUp = session->broughtUp();
                    zelt::ReaderPool::Lease lease = session->readers().lease();
                    Built built = summaryOf(lease.library(), today, broughtUp == BroughtUp::rebuilt);
                    // A run that may not scan (beside another Zelt, on a read-only library) reads
                    // an index that lacks what a scan passes over all the same: it is told as
                    // the scan would tell it, without a scan, reading little and writing nothing.
                    built.passedOver = broughtUp == BroughtUp::no
                                           ? lease.library().scanner().passedOverWithoutAScan(&built.unreadRecords)
                                           : session->passedOver();
                    // A record made anew is in the index as it was: named apart, not as lacking.
                    built.madeAnew = session->madeAnew();
                    std::erase_if(built.passedOver, [&](const std::string& line) {
                        return std::find(built.madeAnew.begin(), built.madeAnew.end(), line) != built.madeAnew.end();
                    });
                    return built;
                }
                if (library) return summaryOf(*library, today, false);
                // Another folder is being opened in its place, or the library was closed as
                // damaged (loadError says so).
                return {std::nullopt, std::nullopt, {}};
            } catch (const zelt::DatabaseError& error) {
                // The statement and SQLite's words are for the log; the person is told what failed.
                zelt::log::write(std::string(exportFailed) + error.what());
                Built failed{std::nullopt, error.inWords(), {}};
                failed.damaged = error.damaged() || error.movedAway();
                return failed;
            } catch (const std::exception& error) {
                return {std::nullopt, std::string(error.what()), {}};
            }
        },
        [&model, job, target, run](Built built) {
            // A stop while the summary was built has ended the run already.
            if (run->phase != ExportPhase::waiting) {
                job->deleteLater();
                return;
            }
            // A read that failed left a part of the page empty: such a page is not the summary.
            // The failures, with their statements, go to the log; the reason says what failed.
            if (built.summary) {
                if (std::optional<std::string> why = whyNotWhole(*built.summary)) {
                    model.logReadFailures(built.summary->failures);
                    built.failure = std::move(why);
                    built.summary.reset();
                }
            }
            if (!built.summary) {
                job->deleteLater();
                run->phase = ExportPhase::ended;
                // A library closed meanwhile says why in loadError (damage found by a read).
                const std::string reason =
                    built.failure ? *built.failure : model.loadError().value_or("No library is open.");
                unattended::fail(model, failureLine(model, reason, built.damaged));
                return;
            }
            writeBuilt(model, *job, target, std::move(built), run);
        });
}

}  // namespace

void exportSummaryIfAsked(AppModel& model, QObject& context, std::chrono::milliseconds wait) {
    const auto path = model.defaults().arguments().value("exportSummary");
    if (!path) return;
    model.beginUnattended();
    if (path->empty()) {
        QTimer::singleShot(0, &context, [&model] { unattended::fail(model, std::string(exportFailed) + "No file was named."); });
        return;
    }
    auto run = std::make_shared<ExportRun>();
    if (TerminationSignals* stopSignals = unattended::stopSignals(model, context)) {
        QObject::connect(stopSignals, &TerminationSignals::received, &context, [&model, run](int signal) {
            if (run->stoppedBy || run->phase == ExportPhase::ended) return;
            run->stoppedBy = TerminationSignals::nameOf(signal);
            // A file being written is taken away once it is written.
            if (run->phase == ExportPhase::writing) return;
            run->phase = ExportPhase::ended;
            failStopped(model, *run->stoppedBy);
        });
    }
    const std::filesystem::path target(*path);
    unattended::whenOpen(
        model, context,
        [&model, &context, target, wait, run] {
            if (run->phase != ExportPhase::waiting) return;
            QTimer::singleShot(wait, &context, [&model, &context, target, run] {
                if (run->phase == ExportPhase::waiting) buildAndWrite(model, context, target, run);
            });
        },
        [&model, run](const std::string& reason) {
            if (run->phase != ExportPhase::waiting) return;
            run->phase = ExportPhase::ended;
            unattended::fail(model, failureLine(model, reason));
        });
}

}  // namespace zeltara::visitsummary
