#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Log.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/UnattendedRun.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"

namespace zeltara::visitsummary {
namespace {

constexpr const char* exportFailed = "Visit summary export failed: ";

// The summary, or why it could not be built.
struct Built {
    std::optional<zelt::VisitSummary> summary;
    std::optional<std::string> failure;
    // The library has documents, none of which has been processed: the page's "None found"
    // tells of documents nobody has read yet.
    bool noneProcessed = false;
};

constexpr const char* noneProcessedYet =
    "Zelt has not processed any document in the Medical folder yet, so the summary lists nothing from the "
    "documents.";

// The summary of `library` as of `today`, and whether it has documents but none processed.
Built summaryOf(zelt::Library& library, zelt::Date today) {
    constexpr const char* noneProcessedQuery =
        "SELECT EXISTS (SELECT 1 FROM documents) AND NOT EXISTS (SELECT 1 FROM documents WHERE processed_at IS NOT "
        "NULL)";
    Built built{zelt::VisitSummary::build(library, today), std::nullopt};
    built.noneProcessed = library.db().scalar(noneProcessedQuery, {}) != 0;
    return built;
}

void writeBuilt(AppModel& model, QObject& job, const std::filesystem::path& target, zelt::VisitSummary summary,
                bool noneProcessed) {
    loadPageFonts();
    const PdfRequest request{
        .paper = printerPaper(), .fit = summaryFitOptions(model.defaults()), .now = model.clock().now()};
    runInBackground(
        &job,
        [summary = std::move(summary), request, target]() -> std::optional<std::string> {
            try {
                writeSummaryPdf(summary, target, request);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [&model, &job, target, noneProcessed](const std::optional<std::string>& failure) {
            job.deleteLater();
            if (failure) {
                unattended::fail(model, exportFailed + *failure);
                return;
            }
            if (noneProcessed) unattended::note(model, noneProcessedYet);
            model.append("Wrote visit summary to " + target.string());
            model.finishUnattended(0);
        });
}

// Builds the summary on a library of the open session's readers, then writes it; every path
// ends the run. The work lives as long as `context`.
void buildAndWrite(AppModel& model, QObject& context, const std::filesystem::path& target) {
    auto* job = new QObject(&context);
    runInBackground(
        job,
        [session = model.session(), library = model.readingLibrary(), today = model.clock().now()]() -> Built {
            try {
                if (session) {
                    zelt::ReaderPool::Lease lease = session->readers().lease();
                    return summaryOf(lease.library(), today);
                }
                if (library) return summaryOf(*library, today);
                // Another folder is being opened in its place.
                return {std::nullopt, std::string("No library is open.")};
            } catch (const zelt::DatabaseError& error) {
                // The statement and SQLite's words are for the log; the person is told what failed.
                zelt::log::write(std::string(exportFailed) + error.what());
                return {std::nullopt, error.inWords()};
            } catch (const std::exception& error) {
                return {std::nullopt, std::string(error.what())};
            }
        },
        [&model, job, target](Built built) {
            // A read that failed left a part of the page empty: such a page is not the summary.
            // The failures, with their statements, go to the log; the reason says what failed.
            if (built.summary && !built.summary->failures.empty()) {
                const std::string& first = built.summary->failures.front();
                model.logReadFailures(built.summary->failures);
                built.failure = zelt::DatabaseError::inWords(first).value_or("Could not read the library: " + first);
                built.summary.reset();
            }
            if (!built.summary) {
                job->deleteLater();
                unattended::fail(model, exportFailed + built.failure.value_or("No library is open."));
                return;
            }
            writeBuilt(model, *job, target, std::move(*built.summary), built.noneProcessed);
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
    const std::filesystem::path target(*path);
    unattended::whenOpen(
        model, context,
        [&model, &context, target, wait] {
            QTimer::singleShot(wait, &context, [&model, &context, target] { buildAndWrite(model, context, target); });
        },
        [&model](const std::string& reason) { unattended::fail(model, exportFailed + reason); });
}

}  // namespace zeltara::visitsummary
