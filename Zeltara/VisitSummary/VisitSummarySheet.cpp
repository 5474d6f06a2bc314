/*
 * Runs the summary dialog: it has the page built and measured in the background, shows the result
 * or the reason there is none, and offers copying, saving, sharing and printing. The body is a
 * stack that starts on a waiting page and moves to the preview or to an explanation. The optional
 * summary_ is the state the rest hangs on: the actions return at once without it, and once it is
 * set no later load or library change replaces the page. Exports work on copies in the background
 * and report back through the message line in the header.
 */
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <iostream>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/SaveDialog.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SharePopover.hpp"
#include "Zeltara/VisitSummary/SummaryExportError.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"
#include "Zeltara/VisitSummary/SummaryPageView.hpp"
#include "Zeltara/VisitSummary/UnreadSummary.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::visitsummary {

namespace {

QPushButton* button(const QString& title, std::string_view symbol) {
    auto* b = new QPushButton(symbols::icon(symbol), actionTitle(title));
    // In a dialog an auto-default button takes over Return when it gets the focus; switched off,
    // Return stays with Done.
    b->setAutoDefault(false);
    return b;
}

// The outcome of a background export: a message for the header and, on success, a line for
// the activity log.
struct ExportOutcome {
    std::string message;
    std::optional<std::string> logLine;
};

const QString unavailableTitle = QStringLiteral("The Summary Needs the Library's Index");
const QString notWholeTitle = QStringLiteral("The Summary Could Not Be Read");

// Why there is no page while no library is open: the summary is read from the index alone. Of
// a database that needs a new one, the window's words (loadError, as the unattended export
// says them) and the way forward.
QString unavailableText(bool damaged, bool movedAway, const std::optional<std::string>& loadError) {
    if (damaged) {
        // The model's own error text goes first; the sentence put together from movedAway serves
        // only when there is none.
        const QString why =
            loadError ? qt(*loadError)
                      : QStringLiteral("The library's database %1.")
                            .arg(movedAway ? QStringLiteral("was moved or deleted") : QStringLiteral("is damaged"));
        // Both places are filled by one two-argument arg call, so a percent sign with a digit
        // inside the error text is not mistaken for a place to fill.
        return QStringLiteral(
                   "The summary is built from the library's index. %1 Choose Done, then “%2” on the main "
                   "window's page: a new index is made from the record files, and the summary can be "
                   "prepared from it.")
            .arg(why, qt(texts::rebuildAction));
    }
    QString text = QStringLiteral("The summary is built from the library's index, and no library is open.");
    if (loadError) text += QLatin1Char(' ') + qt(*loadError);
    return text;
}

}  // namespace

PageSize printerPaper() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // With no default printer, paperSize gets no size to go by and makes the choice itself.
    if (printer.isNull()) return paperSize(std::nullopt);
    // Asked for in points, the unit in which the page is laid out and the PDF is written.
    const QSizeF size = printer.defaultPageSize().size(QPageSize::Point);
    return paperSize(PageSize{size.width(), size.height()});
}

FitOptions summaryFitOptions(const StandardDefaults& defaults) {
    return FitOptions{.forcedLevel = levelHook(defaults.string(keys::summaryLevel.name)),
                      .reportHeights = flagOf(defaults, keys::summaryHeights)};
}

VisitSummarySheet::VisitSummarySheet(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(model), paper_(printerPaper()), fitOptions_(summaryFitOptions(model.defaults())) {
    // Has to come before the build starts, because fitting measures text off the main thread and
    // needs the fonts loaded by then.
    loadPageFonts();
    setWindowTitle(QStringLiteral("Doctor Visit Summary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new QWidget;
    auto* head = new QVBoxLayout(header_);
    head->setContentsMargins(14, 14, 14, 14);
    head->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Doctor Visit Summary"),
                                  LabelStyle{.text = TextStyle::title3, .weight = QFont::DemiBold}));
    titles->addWidget(styledLabel(QStringLiteral("One page built from your records \u2014 no AI is used to write it. "
                                                 "Check it before you hand it over."),
                                  LabelStyle{.text = TextStyle::callout, .color = SystemColor::secondaryText, .wrap = true}));
    head->addLayout(titles);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* copy = button(QStringLiteral("Copy as Text"), "doc.on.doc");
    auto* save = button(QStringLiteral("Save as PDF\u2026"), "arrow.down.doc");
    shareButton_ = button(QStringLiteral("Share Package\u2026"), "shippingbox");
    shareButton_->setToolTip(plainToolTip(QStringLiteral(
        "A zip file for your doctor: this summary as PDF plus the source documents you choose")));
    auto* printButton = button(QStringLiteral("Print\u2026"), "printer");
    printButton->setShortcut(QKeySequence::Print);
    done_ = new QPushButton(QStringLiteral("Done"));
    done_->setDefault(true);
    QPushButton* done = done_;
    for (QPushButton* b : {copy, save, shareButton_, printButton, done}) buttons->addWidget(b);
    // These four need a finished page and stay disabled until showBuilt. Done is left out of the
    // list so that the sheet can be closed at any time.
    actions_ = {copy, save, shareButton_, printButton};
    for (QPushButton* b : actions_) b->setEnabled(false);
    head->addLayout(buttons);
    message_ = styledLabel(QString(), LabelStyle{.text = TextStyle::callout, .color = SystemColor::secondaryText,
                                                 .wrap = true, .alignment = Qt::AlignRight});
    message_->setAccessibleDescription(QStringLiteral("updates frequently"));
    // Hidden until setMessage has the first text for it, so an empty label takes no room in the
    // header.
    message_->hide();
    head->addWidget(message_);
    layout->addWidget(header_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    // The order of adding counts: the waiting page is 0 and shows first, and the scroll area is 1,
    // the index showBuilt switches to. The explanation is reached by its pointer instead.
    body_ = new QStackedWidget;
    auto* preparing = new QWidget;
    auto* preparingLayout = new QVBoxLayout(preparing);
    preparingLayout->setContentsMargins(80, 80, 80, 80);
    preparingLayout->addStretch();
    auto* spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator, since the build reports no progress.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(200);
    preparingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    preparingLayout->addWidget(styledLabel(QStringLiteral("Preparing\u2026")), 0, Qt::AlignHCenter);
    preparingLayout->addStretch();
    body_->addWidget(preparing);
    auto* scroll = new QScrollArea;
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    pageView_ = new SummaryPageView;
    // The view has no page yet; setPage later gives it a fixed size, and the scroll area scrolls
    // over that.
    scroll->setWidget(pageView_);
    body_->addWidget(scroll);
    unavailable_ = new EmptyStateView("exclamationmark.triangle", unavailableTitle, QString());
    unavailable_->setObjectName(QStringLiteral("summaryUnavailable"));
    body_->addWidget(unavailable_);
    layout->addWidget(body_, 1);

    // The lambdas drop the checked argument of clicked, so each method runs with its default
    // arguments. Connected directly, openShareChoices would take that false as its popup choice.
    connect(copy, &QPushButton::clicked, this, [this] { copyAsText(); });
    connect(save, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(shareButton_, &QPushButton::clicked, this, [this] { openShareChoices(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Leaves 80 pixels of the screen free and stops at 980: 1000 available gives 920, 1400 gives
    // 980. Without a screen it is 820.
    const int height = screen ? std::min(screen->availableGeometry().height() - 80, 980) : 820;
    // For paper 612 wide the sheet is 722. The preview takes 660 of that, the paper plus 24 of
    // padding on both sides, and the rest is left for the scroll area's frame and bar.
    resize(static_cast<int>(paper_.width) + 110, height);

    // Built once per presentation: a later reload of the library does not replace the page.
    now_ = model_.clock().now();
    const FitOptions options = fitOptions_;
    using Build = ScreenLoad<std::optional<BuiltSummary>>;
    new Build(
        model_, *this, {},
        [this, options, paper = paper_]() -> Build::Loader {
            // With a page already held there is nothing to load, so a reload of the library gets
            // an empty loader here.
            if (summary_) return {};
            // The loader captures copies of the options and the paper rather than the sheet,
            // because it runs off the main thread.
            return [options, paper](const ReadContext& read) -> std::optional<BuiltSummary> {
                BuiltSummary built;
                built.summary = zelt::VisitSummary::build(read.library, read.now);
                // A part of the page would be missing: no page. The load logs the failures, and
                // one that found the database damaged closes the library.
                if ((built.notWhole = whyNotWhole(built.summary))) {
                    read.failures.insert(read.failures.end(), built.summary.failures.begin(),
                                         built.summary.failures.end());
                    // Only summary and notWhole are filled at this point; fit and printedIDs have
                    // their initial values, so a result with notWhole set must not reach
                    // showBuilt.
                    return built;
                }
                zelt::VisitSummaryPage page{.summary = built.summary, .level = 0, .now = read.now};
                // Measured here; the page shown is laid out again on the main thread, whose font
                // engines the preview paints with.
                const FitOutcome outcome = fitPage(page, paper, options);
                if (outcome.heightsLine) std::cerr << *outcome.heightsLine << '\n';
                // Set before the document IDs are asked for, so that they belong to the level the
                // page is shown at and not to level 0.
                page.level = outcome.fit.level;
                built.fit = outcome.fit;
                built.printedIDs = page.printedDocumentIDs();
                return built;
            };
        },
        [this](std::optional<BuiltSummary> built) {
            // The order of the tests matters: no result at all, then a result with failed reads,
            // and only then a page. The last test drops a second result that arrives after a page
            // is already shown.
            if (!built) {
                showWhyUnavailable();
            } else if (built->notWhole) {
                showNotWhole(*built->notWhole);
            } else if (!summary_) {
                showBuilt(std::move(*built));
            }
        });
    // A library found damaged while the sheet waits for its build is closed: the wait ends too.
    model_.loadError.onChange(this, [this] { showWhyUnavailable(); });
    // Both notices lead to the same method, which decides for itself whether the wait is really
    // over, so it does not matter which of the two comes first.
    model_.library.onChange(this, [this] { showWhyUnavailable(); });
}

// Reached from an empty load and from changes of the error or the library, so it can be called
// several times and too early. The guard leaves a page that is already shown alone, and keeps the
// waiting page up while the model is still opening or has a library to read from.
void VisitSummarySheet::showWhyUnavailable() {
    // With no library the load gives nothing, and would give nothing however long the sheet
    // waited: say why, and leave Done to close it.
    if (summary_ || model_.readingLibrary() || model_.isOpening()) return;
    showInstead(unavailableTitle,
                unavailableText(model_.databaseDamaged(), model_.databaseMovedAway(), model_.loadError()));
}

void VisitSummarySheet::showNotWhole(const std::string& why) {
    if (summary_) return;
    showInstead(notWholeTitle, QStringLiteral("The summary is built from the library's index, and a part of it "
                                              "could not be read; a page without that part would look whole, so "
                                              "none is shown. %1")
                                   .arg(qt(why)));
}

// The common end of both explanations. It can run again with other texts, for instance when the
// error arrives after the library has gone; the later call simply replaces what is shown.
void VisitSummarySheet::showInstead(const QString& title, const QString& text) {
    unavailable_->setTexts(title, text);
    body_->setCurrentWidget(unavailable_);
    for (QPushButton* b : actions_) b->setEnabled(false);
    // Done is all there is to do here: Return closes the sheet.
    done_->setDefault(true);
    done_->setFocus();
}

// The text is tested as well because isVisible is also false while the sheet itself is not on
// screen; a message set by then is still returned.
QString VisitSummarySheet::message() const { return message_->isVisible() || !message_->text().isEmpty() ? message_->text() : QString(); }

void VisitSummarySheet::setMessage(const std::string& text) {
    message_->setText(qt(text));
    message_->setVisible(true);
}

// Stores fit, IDs and summary before anything else: the layout reads them, and the two share calls
// at the end would return at once without summary_. The page is laid out with the level and scale
// already measured, so no second fit runs on the main thread.
void VisitSummarySheet::showBuilt(BuiltSummary built) {
    pageFit_ = built.fit;
    printedIDs_ = std::move(built.printedIDs);
    summary_ = std::move(built.summary);
    const zelt::VisitSummaryPage page{.summary = *summary_, .level = pageFit_.level, .now = now_};
    pageView_->setPage(layoutPage(page, paper_, false, pageFit_.scale));
    body_->setCurrentIndex(1);
    for (QPushButton* b : actions_) b->setEnabled(true);
    // "summaryShare" pictures the share choices open.
    if (model_.defaults().arguments().contains("summaryShare")) openShareChoices(false);
    // A path under this key writes the package straight away: no save dialog, and every cited
    // document goes in whatever is chosen.
    if (const auto path = model_.defaults().string(keys::testSharePackage.name); path && !path->empty()) {
        sharePackage(std::filesystem::path(*path), true);
    }
}

PdfRequest VisitSummarySheet::pdfRequest() const {
    // The preview has reported the heights already.
    return PdfRequest{.paper = paper_, .fit = {.forcedLevel = fitOptions_.forcedLevel}, .now = now_};
}

std::vector<ShareDocument> VisitSummarySheet::citedDocuments() const {
    // Before the build there are no printed IDs to match.
    if (!summary_) return {};
    // The IDs come from the page as fitted and are matched with the model's documents at the time
    // of the call, so two calls can differ. The qualified name reaches the free function;
    // unqualified, it would find this method.
    return visitsummary::citedDocuments(printedIDs_, model_.documents());
}

void VisitSummarySheet::copyAsText() {
    if (!summary_) return;
    // The text comes from the whole summary and not from the fitted page, so level and scale have
    // no part in it.
    QGuiApplication::clipboard()->setText(qt(summary_->markdown()));
    setMessage("Copied");
}

std::optional<std::filesystem::path> VisitSummarySheet::askForFile(const QString& title, const QString& name,
                                                                   const QString& filter, const QString& prompt) {
    std::optional<std::filesystem::path> medical;
    // The library's root is handed to the save dialog; with no library open the dialog gets none.
    if (model_.library()) medical = model_.library()->paths().root();
    return askWhereToSave(this, {.title = title, .message = prompt, .proposedName = name, .filter = filter,
                                 .medical = medical});
}

void VisitSummarySheet::savePdf(std::optional<std::filesystem::path> destination) {
    if (!summary_) return;
    // A destination passed in skips the dialog. If the dialog gives none, the method ends there
    // and the message line stays as it was.
    if (!destination) {
        destination = askForFile(QStringLiteral("Save as PDF"), qt(proposedPdfName(summary_->generatedOn)),
                                 QStringLiteral("PDF (*.pdf)"),
                                 QStringLiteral("The summary is your private medical information \u2014 choose where "
                                                "to keep it."));
    }
    if (!destination) return;
    const PdfRequest request = pdfRequest();
    runInBackground(
        this,
        [summary = *summary_, request, target = *destination]() -> ExportOutcome {
            try {
                writeSummaryPdf(summary, target, request);
                return {"Saved " + target.filename().string(), std::nullopt};
            } catch (const std::exception& error) {
                // The drawing, the check and the write all report failure by throwing; caught
                // here, each becomes a message instead of leaving the background job as an
                // exception.
                return {std::string("Could not save: ") + error.what(), std::nullopt};
            }
        },
        [this](ExportOutcome outcome) { setMessage(outcome.message); });
}

void VisitSummarySheet::openShareChoices(bool popup) {
    if (!summary_) return;
    const std::vector<ShareDocument> cited = citedDocuments();
    // Each opening starts over with all cited documents chosen; what was unticked the time before
    // is not remembered.
    shareChosen_.clear();
    for (const ShareDocument& document : cited) shareChosen_.insert(document.id);
    auto* popover = new SharePopover(cited, shareChosen_, [this] { sharePackage(); }, popup, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The size has to be settled before the move, which centres the popover by its width.
    popover->adjustSize();
    const QPoint below(shareButton_->width() / 2, shareButton_->height() + 4);
    // A popup is a window of its own and is placed in screen coordinates; otherwise the popover is
    // a child and needs the sheet's.
    const QPoint at = popup ? shareButton_->mapToGlobal(below) : shareButton_->mapTo(this, below);
    // Centred under the button but not beyond the left edge: with the button's middle at 100 and a
    // width of 300, x would be -50 and becomes 0.
    popover->move(std::max(0, at.x() - popover->width() / 2), at.y());
    popover->show();
    popover->raise();
}

void VisitSummarySheet::sharePackage(std::optional<std::filesystem::path> destination, bool everything) {
    if (!summary_) return;
    if (!destination) {
        destination = askForFile(QStringLiteral("Share Package"), qt(proposedPackageName(summary_->generatedOn)),
                                 QStringLiteral("Zip archive (*.zip)"),
                                 QStringLiteral("The package holds your private medical documents \u2014 choose where "
                                                "to keep it."));
    }
    if (!destination) return;
    std::vector<ShareDocument> chosen;
    // The cited documents are asked for again here, so a chosen ID that the model no longer has
    // simply drops out.
    for (const ShareDocument& document : citedDocuments()) {
        if (everything || shareChosen_.contains(document.id)) chosen.push_back(document);
    }
    std::optional<std::filesystem::path> medical;
    if (model_.library()) medical = model_.library()->paths().root();
    // Shown before the job starts, and replaced by its outcome, good or bad.
    setMessage("Preparing the package\u2026");
    const PdfRequest request = pdfRequest();
    runLongInBackground(
        this,
        [summary = *summary_, request, target = *destination, chosen, medical]() -> ExportOutcome {
            try {
                const std::string pdf = summaryPdf(summary, request);
                // The same check as for a saved PDF, made before the package is written, so that
                // an incomplete page never gets into one.
                if (!isCompleteSummaryPdf(pdf)) throw SummaryExportError();
                std::vector<LeftOutDocument> leftOut;
                // leftOut is filled during the write and read afterwards by both the log line and
                // the message, so the write has to come first.
                const int copied = writeSharePackage(target, summary.generatedOn, pdf, chosen, medical, &leftOut);
                // The log gets the full path, while the message in the header names only the file.
                std::string logLine = "Share package written to " + target.string();
                if (!leftOut.empty()) logLine += "; chosen and left out: " + leftOutLogText(leftOut);
                return {packageSavedMessage(target.filename().string(), copied, leftOut), std::move(logLine)};
            } catch (const std::exception& error) {
                return {std::string("Could not create the package: ") + error.what(), std::nullopt};
            }
        },
        [this](ExportOutcome outcome) {
            setMessage(outcome.message);
            // Failures carry no log line, so only a written package is logged.
            if (outcome.logLine) model_.append(*outcome.logLine);
        });
}

void VisitSummarySheet::print() {
    // Prints the very drawing the preview holds, without a new fit, and stays on the main thread
    // where it was laid out.
    if (!summary_ || !pageView_->page()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Health summary"));
    // Set before the dialog opens, so that it starts from the sheet's paper. If another size is
    // picked there, printPage scales the page to it.
    printer.setPageSize(QPageSize(QSizeF(paper_.width, paper_.height), QPageSize::Point));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Only a failure is reported; after a successful print the message line keeps its earlier
    // text.
    if (!printPage(*pageView_->page(), printer)) setMessage("Could not print: the printer could not be opened.");
}

}  // namespace zeltara::visitsummary
