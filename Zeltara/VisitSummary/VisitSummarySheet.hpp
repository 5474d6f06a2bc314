#pragma once

// The visit summary sheet: builds the summary off the GUI thread when shown, fits and lays
// the page out there too, and shows the finished page with Copy as Text, Save as PDF…, Share
// Package…, Print… and Done. The summary is built once per presentation; with no library open
// (a damaged database), or when a read of the summary failed (and a part of the page would be
// missing), it says why instead, as the unattended export does, and Done closes it. A read that
// found the database damaged closes the library, and the sheet points to the rebuild. Main
// thread; the PDF and the package are written by background jobs whose outcome comes back here.

#include <QDialog>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "Zeltara/VisitSummary/PageDrawing.hpp"
#include "Zeltara/VisitSummary/SharePackage.hpp"
#include "Zeltara/VisitSummary/SummaryFit.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace zeltara {
class AppModel;
class EmptyStateView;
class StandardDefaults;
}

namespace zeltara::visitsummary {

class SummaryPageView;

// What the background build gives the sheet: the summary laid out, or why its reads did not
// give it whole (whyNotWhole), and then no page.
struct BuiltSummary {
    zelt::VisitSummary summary;
    Fit fit;
    std::vector<std::string> printedIDs;
    std::optional<std::string> notWhole;
};

class VisitSummarySheet final : public QDialog {
public:
    explicit VisitSummarySheet(AppModel& model, QWidget* parent = nullptr);

    const std::optional<zelt::VisitSummary>& summary() const { return summary_; }
    Fit pageFit() const { return pageFit_; }
    // What Save and Share lay the page out with: the preview's paper and fit options.
    PdfRequest pdfRequest() const;
    QString message() const;
    std::vector<ShareDocument> citedDocuments() const;
    std::set<std::string>& shareChosen() { return shareChosen_; }

    // The actions of the buttons; a destination given skips the save panel. The package's
    // message names each chosen document it left out (its file gone, or no file) and why.
    void copyAsText();
    void savePdf(std::optional<std::filesystem::path> destination = std::nullopt);
    void sharePackage(std::optional<std::filesystem::path> destination = std::nullopt, bool everything = false);
    void openShareChoices(bool popup = true);
    void print();

    // The build arrived (the load and tests call this).
    void showBuilt(BuiltSummary built);

private:
    void setMessage(const std::string& text);
    // Instead of the page, why there is none, while no library is open or opening.
    void showWhyUnavailable();
    // Instead of the page, why the summary could not be read whole (`why`, in words).
    void showNotWhole(const std::string& why);
    // Instead of the page, `title` and `text`; Done takes the keyboard.
    void showInstead(const QString& title, const QString& text);
    // `title` heads the dialog, `prompt` explains inside it.
    std::optional<std::filesystem::path> askForFile(const QString& title, const QString& name, const QString& filter,
                                                    const QString& prompt);

    AppModel& model_;
    PageSize paper_;
    FitOptions fitOptions_;
    zelt::Date now_;
    std::optional<zelt::VisitSummary> summary_;
    Fit pageFit_;
    std::vector<std::string> printedIDs_;
    std::set<std::string> shareChosen_;
    QWidget* header_ = nullptr;
    // Copy, Save, Share and Print: off until the page is there. Done always closes the sheet.
    std::vector<QPushButton*> actions_;
    QPushButton* done_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* shareButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    SummaryPageView* pageView_ = nullptr;
    // Shown instead of the page when no library is open to build it from, or when the summary
    // could not be read whole.
    EmptyStateView* unavailable_ = nullptr;
};

// The paper of the default printer by the paper rule (A4 when there is none).
PageSize printerPaper();

// The fit as the user defaults' hooks ask ("summaryLevel", "summaryHeights"): the preview, Save,
// Share and the unattended export all lay the page out with these.
FitOptions summaryFitOptions(const StandardDefaults& defaults);

}  // namespace zeltara::visitsummary
