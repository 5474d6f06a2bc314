/*
 * Shows one document at a time: header, banner and a preview beside four tabs, or a placeholder
 * when none is selected. showDocument clears the state of the last document, draws what the
 * model's row already tells and starts a load; assign takes the load's result, and refresh then
 * updates the parts from the fields. Changes in the model run refresh too, so the banner, preview
 * and tab remember the inputs they were built from to avoid needless rebuilding. The PDF view and
 * the text pane share one page number, kept in step by setPage.
 */
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"

#include <QButtonGroup>
#include <QFrame>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/DocumentDetail/DocumentEditView.hpp"
#include "Zeltara/DocumentDetail/DocumentHeader.hpp"
#include "Zeltara/DocumentDetail/ExtractedDataView.hpp"
#include "Zeltara/DocumentDetail/PageTextPane.hpp"
#include "Zeltara/DocumentDetail/StatusBanner.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/PdfPageView.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/SegmentButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/ZoomableImage.hpp"
#include "Zeltara/Shared/ProcessNow.hpp"

namespace zeltara {
namespace {

struct TabChoice {
    const char* value;
    const char* title;
};
// The order is that of the buttons: setTab finds a button's value by its index here, and reset
// checks the first button for the tab "en".
constexpr TabChoice tabChoices[] = {{"en", "English"}, {"orig", "Original"}, {"data", "Extracted"}, {"details", "Details"}};

}  // namespace

DocumentDetailPane::DocumentDetailPane(AppModel& model, DocumentHeaderControls controls, QWidget* parent)
    : QWidget(parent), model_(model), controls_(std::move(controls)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    // Index 0 of the stack: showDocument and refresh switch back to this page by that number, so
    // it must be added first.
    stack_->addWidget(new EmptyStateView("doc.text", QStringLiteral("No Document Selected"),
                                         QStringLiteral("Choose a document in the list to read it here."), nullptr,
                                         stack_));
    buildContent();
    stack_->addWidget(document_);
    layout->addWidget(stack_);

    // It loads when shown and on every reload; another document asks for it by hand.
    load_ = new ScreenLoad<DocumentLoadResult>(
        model_, *this, {}, [this] { return loader(); },
        [this](DocumentLoadResult result) { assign(std::move(result)); });
    model_.requestedPage.onChange(this, [this] { takeRequestedPage(); });
    model_.documents.onChange(this, [this] { refresh(); });
    model_.isProcessing.onChange(this, [this] { refresh(); });
    model_.settings.onChange(this, [this] { refresh(); });
    model_.emails.onChange(this, [this] { rebuildHeader(); });
    model_.attachmentOf.onChange(this, [this] { rebuildHeader(); });
    model_.library.onChange(this, [this] { refresh(); });
}

DocumentDetailPane::~DocumentDetailPane() = default;

StatusBanner* DocumentDetailPane::banner() const { return banner_; }

DocumentEditView* DocumentDetailPane::editView() const { return editView_; }

// False when the current banner has no password field or the field is not visible; the focus then
// stays where it was.
bool DocumentDetailPane::focusPassword() {
    QLineEdit* field = banner_ ? banner_->passwordField() : nullptr;
    if (!field || !field->isVisible()) return false;
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

void DocumentDetailPane::buildContent() {
    document_ = new QWidget(stack_);
    column_ = new QVBoxLayout(document_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    // Stays in the layout and is hidden while there is no banner. The header is not made here, as
    // it needs a row; rebuildHeader puts it in above this box, at index 0.
    bannerBox_ = new QWidget(document_);
    auto* bannerLayout = new QVBoxLayout(bannerBox_);
    bannerLayout->setContentsMargins(12, 0, 12, 8);
    column_->addWidget(bannerBox_);
    bannerBox_->hide();

    column_->addWidget(divider(document_, SystemColor::tertiaryText, 0.5));

    auto* split = new QSplitter(Qt::Horizontal, document_);
    split->setChildrenCollapsible(false);
    previewHost_ = new QStackedWidget(split);
    previewHost_->setMinimumWidth(220);
    split->addWidget(previewHost_);

    auto* reading = new QWidget(split);
    reading->setMinimumWidth(250);
    auto* readingColumn = new QVBoxLayout(reading);
    readingColumn->setContentsMargins(0, 6, 0, 0);
    readingColumn->setSpacing(0);
    auto* selector = new QWidget(reading);
    auto* selectorRow = new QHBoxLayout(selector);
    selectorRow->setContentsMargins(8, 0, 8, 6);
    selectorRow->setSpacing(0);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    constexpr int tabCount = static_cast<int>(std::size(tabChoices));
    for (int index = 0; index < tabCount; ++index) {
        const TabChoice& choice = tabChoices[index];
        auto* button = new SegmentButton(QString::fromUtf8(choice.title), SegmentButton::placeOf(index, tabCount), selector);
        button->setChecked(tab_ == choice.value);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The four titles share a narrow column; on a wide one the control keeps a readable size.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 8);
        button->setMaximumWidth(140);
        button->setToolTip(QStringLiteral("Show the %1 tab").arg(button->text()));
        const std::string value = choice.value;
        // setChecked does not emit clicked, so the calls to it in reset and setTab do not run
        // setTab again.
        connect(button, &QToolButton::clicked, this, [this, value] { setTab(value); });
        tabs_->addButton(button);
        selectorRow->addWidget(button);
    }
    selectorRow->insertStretch(0, 1);
    selectorRow->addStretch(1);
    readingColumn->addWidget(selector);
    tabHost_ = new QStackedWidget(reading);
    readingColumn->addWidget(tabHost_, 1);
    split->addWidget(reading);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({360, 380});
    column_->addWidget(split, 1);
}

void DocumentDetailPane::showDocument(const QString& id) {
    const std::optional<std::string> next = id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
    if (next == id_) return;
    reset();
    id_ = next;
    if (!id_) {
        stack_->setCurrentIndex(0);
        return;
    }
    row_ = model_.document(id_);
    refresh();
    load_->invalidate();
    // Last, because reset put the page back to 1: a page asked for before the document was shown
    // must be applied after that.
    takeRequestedPage();
}

void DocumentDetailPane::reset() {
    // A load still running for the previous document is dropped.
    load_->cancel();
    row_.reset();
    page_ = 1;
    tab_ = "en";
    pages_.clear();
    extraction_.reset();
    // The view was given a plain pointer to the PDF, so it has to let go before pdf_ is freed.
    if (pdfView_) pdfView_->setDocument(nullptr);
    pdf_.reset();
    password_.clear();
    unlockedNote_.reset();
    versions_.clear();
    fileProblem_.reset();
    fileChecked_ = false;
    loaded_ = false;
    summaryExpanded_ = false;
    // Forgetting what was built makes the next refresh build each part anew. Otherwise two
    // pictures in a row would compare equal in rebuildPreview, and the first would stay on show.
    bannerBuiltFor_.reset();
    previewBuiltFor_.reset();
    tabBuiltFor_.reset();
    // In an exclusive group the checked button cannot be unchecked directly; checking the first
    // one unchecks the earlier choice.
    for (QAbstractButton* button : tabs_->buttons()) button->setChecked(button == tabs_->buttons().front());
}

// Puts what the load needs from the pane into a request and moves it into the returned function,
// which therefore reads nothing of the pane when it runs. With no document the loader is empty.
ScreenLoad<DocumentLoadResult>::Loader DocumentDetailPane::loader() const {
    if (!id_) return {};
    DocumentLoadRequest request{*id_, model_.settings(), std::nullopt};
    // A PDF is asked for only while none is open; after unlocked drops it, the next load asks for
    // it again.
    if (row_ && row_->fileType == zelt::FileType::pdf && !pdf_ && model_.library())
        request.pdfFile = model_.library()->paths().root() / row_->path;
    // A file that could not be read is looked at again at each load: the user may fix it. One
    // of another type than a picture is looked at only while it has no pages to show.
    using zelt::FileType;
    // A picture that read well is checked once per document: fileChecked_ is then true and
    // fileProblem_ empty, so this is skipped until reset. One with a problem comes back here at
    // each load.
    if (row_ && model_.library() && row_->fileType != FileType::pdf && row_->fileType != FileType::unsupported &&
        (!fileChecked_ || fileProblem_)) {
        request.checkFile = model_.library()->paths().root() / row_->path;
        request.onlyWithoutPages = row_->fileType != FileType::image;
    }
    return [load = loader_, request = std::move(request)](const ReadContext& read) { return load(read, request); };
}

void DocumentDetailPane::assign(DocumentLoadResult result) {
    pages_ = std::move(result.pages);
    extraction_ = std::move(result.extraction);
    pagesProblem_ = std::move(result.pagesProblem);
    extractionProblem_ = std::move(result.extractionProblem);
    versions_ = std::move(result.versions);
    // A result without a PDF is normal once one is open, as loader no longer asks for it; the open
    // one is kept.
    if (result.pdf) pdf_ = std::move(result.pdf);
    if (result.fileChecked) {
        fileProblem_ = std::move(result.fileProblem);
        fileChecked_ = row_ && row_->fileType != zelt::FileType::pdf;
    }
    // Set before refresh, since the choice of preview takes into account whether a load has
    // finished.
    loaded_ = true;
    refresh();
}

void DocumentDetailPane::refresh() {
    if (!id_) return;
    // When the model no longer finds the document, the last known row is kept and the pane goes on
    // showing it.
    if (auto row = model_.document(id_)) row_ = std::move(row);
    if (!row_) {
        // Not in the list (yet): wait for the next reload of the documents.
        stack_->setCurrentIndex(0);
        return;
    }
    stack_->setCurrentWidget(document_);
    rebuildHeader();
    rebuildBanner();
    rebuildPreview();
    rebuildTab(false);
}

void DocumentDetailPane::rebuildHeader() {
    if (!row_) return;
    auto* header = new DocumentHeader(model_, *row_, versions_, summaryExpanded_, [this] {
        summaryExpanded_ = !summaryExpanded_;
        rebuildHeader();
    }, controls_, document_);
    if (header_) {
        // replaceWidget hands back the old layout item, which the caller must delete. The old
        // header itself goes later, since its own summary toggle may be what is running this.
        delete column_->replaceWidget(header_, header);
        header_->deleteLater();
    } else {
        column_->insertWidget(0, header);
    }
    header_ = header;
}

void DocumentDetailPane::rebuildBanner() {
    if (!row_) return;
    const BannerInputs inputs{*row_, model_.isProcessing(), unlockedNote_};
    if (bannerBuiltFor_ == inputs) return;  // keeps the password field as the user left it
    bannerBuiltFor_ = inputs;
    bannerKind_ = banner::choose(*row_);
    // The note gets a banner of its own only when the row calls for no other. While the row is
    // still locked, the locked banner stays and is handed the note below.
    if (bannerKind_ == BannerKind::none && unlockedNote_) bannerKind_ = BannerKind::unlocked;
    if (banner_) banner_->deleteLater();
    banner_ = nullptr;
    if (bannerKind_ == BannerKind::none) {
        bannerBox_->hide();
        return;
    }
    // What is typed is stored in the pane, so unlock reads it from there and it outlives the
    // banner.
    StatusBanner::Password password{[this] { return password_; }, [this](std::string text) { password_ = std::move(text); },
                                    [this] { unlock(); }, unlockedNote_.value_or(std::string())};
    banner_ = new StatusBanner(model_, *row_, bannerKind_, std::move(password), bannerBox_);
    bannerBox_->layout()->addWidget(banner_);
    bannerBox_->show();
}

void DocumentDetailPane::rebuildPreview() {
    if (!row_) return;
    previewKind_ = pane::choosePreview(*row_, loaded_, pdf_ != nullptr, model_.library() != nullptr, pages_.empty(),
                                       fileProblem_.has_value());
    const void* source = previewKind_ == pane::Preview::pdf ? static_cast<const void*>(pdf_.get()) : nullptr;
    // The address tells one open PDF from the next; the other kinds have none and compare by kind
    // alone.
    const std::pair<pane::Preview, const void*> inputs{previewKind_, source};
    // An open PDF keeps its view, and its place, across reloads; text previews follow the pages.
    if (previewBuiltFor_ == inputs && previewKind_ != pane::Preview::text && previewKind_ != pane::Preview::none) return;
    previewBuiltFor_ = inputs;
    QWidget* content = nullptr;
    switch (previewKind_) {
        case pane::Preview::opening: {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->addStretch();
            auto* bar = new QProgressBar(box);
            // An empty range makes the bar a busy indicator, as the progress is not known.
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setFixedWidth(120);
            column->addWidget(bar, 0, Qt::AlignHCenter);
            QLabel* label =
                styledLabel(QStringLiteral("Opening…"), TextStyle::callout, SystemColor::secondaryText, box);
            column->addWidget(label, 0, Qt::AlignHCenter);
            column->addStretch();
            content = box;
            break;
        }
        case pane::Preview::pdf: {
            auto* view = new PdfPageView(pdf_.get(), static_cast<int>(page_), [this](int page) {
                if (page != page_) setPage(page);
            });
            pdfView_ = view;
            content = view;
            break;
        }
        case pane::Preview::image:
            content = new ZoomableImage(model_.library()->paths().root() / row_->path);
            break;
        case pane::Preview::none:
            content = new EmptyStateView(
                "doc", QStringLiteral("No preview"),
                QString::fromStdString(pane::noPreviewText(*row_, model_.unlistedFolders(), fileProblem_)));
            break;
        case pane::Preview::text: {
            auto* scroll = new QScrollArea;
            // A transcription keeps its lines: a long one scrolls sideways.
            scrollVertically(*scroll, {.sideways = Qt::ScrollBarAsNeeded});
            QLabel* text =
                selectable(styledLabel(QString::fromStdString(pages_.front().transcription), TextStyle::body));
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSizeF(look::font(TextStyle::body).pointSizeF());
            text->setFont(mono);
            text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            text->setContentsMargins(10, 8, 10, 8);
            scroll->setWidget(text);
            content = scroll;
            break;
        }
    }
    // Cleared when another kind of preview takes over, so that setPage, reset and unlocked do not
    // reach for a view that is gone.
    if (previewKind_ != pane::Preview::pdf) pdfView_ = nullptr;
    replaceContent(*previewHost_, content);
}

void DocumentDetailPane::rebuildTab(bool force) {
    if (!row_) return;
    // A file its folder keeps from Zelt would only fail: the button says so instead.
    std::optional<std::string> processBlocked = pane::unlistedNote(*row_, model_.unlistedFolders());
    if (!processBlocked) processBlocked = processNowBlocked(model_.isProcessing(), model_.settings().hasAPIKey());
    const bool canProcess = !processBlocked;
    // What the locked pane says follows where the settings keep the passwords.
    const std::string lockedNote = row_->status == zelt::IndexStatus::locked
                                       ? banner::lockedPaneText(model_.settings(), zelt::LibraryPaths::home())
                                       : std::string();
    // Holds only what the chosen tab depends on. On the Extracted tab, for instance, an empty list
    // stands in for pages_, so new pages alone do not rebuild it.
    TabInputs inputs{tab_, *row_, tab_ == "en" || tab_ == "orig" ? pages_ : std::vector<zelt::PageFile>{},
                     tab_ == "data" ? extraction_ : std::nullopt,
                     tab_ == "en" || tab_ == "orig" ? pagesProblem_ : tab_ == "data" ? extractionProblem_ : std::nullopt,
                     canProcess, lockedNote};
    // The Details tab reads its record once, when chosen; a reload only shows the row's new
    // values (a renamed file's path) and keeps what the user typed. One whose record did not read
    // holds nothing typed: once the record reads (a scan made it anew), it is built again.
    if (!force && editView_ && tab_ == "details" && editView_->recordReadsAgain()) force = true;
    // tabBuiltFor_ is empty after reset, so the form of one document is not kept for the next.
    if (!force && tabBuiltFor_ && tab_ == "details" && tabBuiltFor_->tab == "details") {
        if (editView_) editView_->showRow(*row_);
        return;
    }
    if (!force && tabBuiltFor_ && tabBuiltFor_ == inputs) return;
    tabBuiltFor_ = std::move(inputs);
    QWidget* content = nullptr;
    const auto choosePage = [this](std::int64_t page) { setPage(page); };
    textPane_ = nullptr;
    editView_ = nullptr;
    if (tab_ == "en" || tab_ == "orig") {
        // Copied, so that the button processes the document this pane was built for.
        const std::string id = row_->id;
        auto* pane = new PageTextPane(*row_, pages_, tab_, page_, processBlocked, lockedNote, pagesProblem_,
                                      {choosePage, [this, id] { model_.process({id}, {}); }});
        textPane_ = pane;
        content = pane;
    } else if (tab_ == "data") {
        content = new ExtractedDataView(extraction_, extractionProblem_, choosePage);
    } else {
        editView_ = new DocumentEditView(model_, *row_);
        content = editView_;
    }
    replaceContent(*tabHost_, content);
}

void DocumentDetailPane::setTab(const std::string& tab) {
    for (QAbstractButton* button : tabs_->buttons()) {
        // The buttons were added in the order of tabChoices, so one index fits both.
        const auto index = tabs_->buttons().indexOf(button);
        button->setChecked(tabChoices[index].value == tab);
    }
    if (tab == tab_) return;
    tab_ = tab;
    rebuildTab(true);
}

void DocumentDetailPane::setPage(std::int64_t page) {
    if (page == page_) return;
    // Stored before the views are told: if one reports the change back, that call ends at the
    // check above. Choosing page 4 in the text sets 4 here and moves the PDF view, whose report of
    // 4 then changes nothing.
    page_ = page;
    if (pdfView_ && pdfView_->page() != page) pdfView_->setPage(static_cast<int>(page));
    if (textPane_) textPane_->setCurrentPage(page);
}

void DocumentDetailPane::takeRequestedPage() {
    if (!id_) return;
    const auto requested = model_.requestedPage();
    if (!requested) return;
    // The request is cleared before it is used, so a nested call set off by this change finds
    // none. Without a document it is left in place for the next showDocument.
    model_.requestedPage = std::nullopt;
    setPage(pane::requestedPage(*requested));
}

void DocumentDetailPane::unlock() {
    if (!id_) return;
    const std::string id = *id_;
    model_.unlock(id, password_, this, [this, id](bool done, std::optional<zelt::SecretsPlace> saved) {
        // The answer may come after the user has moved on; one for a document no longer shown is
        // dropped. A failed try keeps the typed password.
        if (done && id_ == id) unlocked(saved);
    });
}

void DocumentDetailPane::unlocked(std::optional<zelt::SecretsPlace> saved) {
    // The banner that follows says where the password went, before the user moves on.
    if (saved) {
        unlockedNote_ = banner::unlockedText(*saved, model_.settings().settingsFile, zelt::LibraryPaths::home());
        rebuildBanner();
    }
    password_.clear();
    if (banner_ && banner_->passwordField()) banner_->passwordField()->clear();
    if (pdfView_) pdfView_->setDocument(nullptr);
    pdf_.reset();
    // Needed because the next PDF could lie at the same address as the old one; rebuildPreview
    // would then keep the view that has no document.
    previewBuiltFor_.reset();
    // With pdf_ empty the loader asks for the file again, with the settings as they are after the
    // unlock.
    load_->invalidate();
}

}  // namespace zeltara
