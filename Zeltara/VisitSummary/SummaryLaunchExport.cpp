#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"

namespace zeltara::visitsummary {
namespace {

// Builds once and writes once; deletes itself when the file is written or has failed.
void buildAndWrite(AppModel& model, QObject& context, const std::filesystem::path& target) {
    auto* job = new QObject(&context);
    using Build = ScreenLoad<std::optional<zelt::VisitSummary>>;
    auto done = std::make_shared<bool>(false);
    new Build(
        model, *job, {},
        [done]() -> Build::Loader {
            if (*done) return {};
            return [](const ReadContext& read) -> std::optional<zelt::VisitSummary> {
                return zelt::VisitSummary::build(read.library, read.now);
            };
        },
        [&model, job, done, target](std::optional<zelt::VisitSummary> summary) {
            // No library to read yet: the next reload tries again.
            if (!summary || *done) return;
            *done = true;
            loadPageFonts();
            const PdfRequest request{
                .paper = printerPaper(), .fit = summaryFitOptions(model.defaults()), .now = model.clock().now()};
            runInBackground(
                job,
                [summary = std::move(*summary), request, target]() -> std::optional<std::string> {
                    try {
                        writeSummaryPdf(summary, target, request);
                        return std::nullopt;
                    } catch (const std::exception& error) {
                        return std::string(error.what());
                    }
                },
                [&model, job, target](const std::optional<std::string>& failure) {
                    // The caller of an unattended run learns the outcome from the exit status;
                    // 0 only once the file is complete in its place.
                    if (failure) {
                        model.append("Visit summary export failed: " + *failure);
                        std::cerr << "Visit summary export failed: " << *failure << std::endl;
                    } else {
                        model.append("Wrote visit summary to " + target.string());
                    }
                    job->deleteLater();
                    model.finishUnattended(failure ? 1 : 0);
                });
        });
}

}  // namespace

void exportSummaryIfAsked(AppModel& model, QObject& context, std::chrono::milliseconds wait) {
    const auto path = model.defaults().arguments().value("exportSummary");
    if (!path || path->empty()) return;
    const std::filesystem::path target(*path);
    const auto start = [&model, &context, target, wait] {
        QTimer::singleShot(wait, &context, [&model, &context, target] { buildAndWrite(model, context, target); });
    };
    if (model.library()) {
        start();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = model.library.onChange(&context, [&model, connection, start] {
        if (!model.library()) return;
        QObject::disconnect(*connection);
        start();
    });
}

}  // namespace zeltara::visitsummary
