#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/DocumentDetail/DocumentHeaderControls.hpp"
#include "Zeltara/DocumentDetail/DocumentLoad.hpp"
#include "Zeltara/DocumentDetail/PaneRules.hpp"
#include "Zeltara/Model/DocRow.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"

class QButtonGroup;
class QPdfDocument;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace zeltara {

class AppModel;
class DocumentEditView;
class PageTextPane;
class PdfPageView;
class StatusBanner;

// The pane on the right of the Documents screen that shows one document: the header, at
// most one status banner, and beside each other the preview of the file and the reading
// tabs (English, Original, Extracted, Details). With no document it shows an empty state.
// It changes nothing itself: actions go to the model or the open library. The header's tag
// editor and "Manage" menu are the `controls` it is built with.
//
// Lives on the main thread with all its state. It loads through ScreenLoad: on the thread
// pool, when shown, for each document and each reload; only the newest load's result is
// assigned, so a load that finishes late (an earlier revision, or a document shown before)
// never overwrites.
class DocumentDetailPane final : public QWidget {
public:
    explicit DocumentDetailPane(AppModel& model, DocumentHeaderControls controls = {}, QWidget* parent = nullptr);
    ~DocumentDetailPane() override;

    // Shows the document with that id; an empty id shows the empty state. Showing the document
    // already shown keeps the pane's state (tab, page, password); another starts afresh.
    void showDocument(const QString& id);

    // ---- State, for the screen and tests ----
    const std::optional<std::string>& documentID() const { return id_; }
    std::int64_t page() const { return page_; }
    void setPage(std::int64_t page);
    const std::string& tab() const { return tab_; }
    void setTab(const std::string& tab);
    const std::vector<zelt::PageFile>& pages() const { return pages_; }
    bool isLoaded() const { return loaded_; }
    bool hasPDF() const { return pdf_ != nullptr; }
    pane::Preview preview() const { return previewKind_; }
    BannerKind bannerKind() const { return bannerKind_; }
    StatusBanner* banner() const;
    // Gives the locked banner's password field the keyboard focus; false when the pane shows
    // no such field.
    bool focusPassword();
    // The Details tab's view while that tab is shown.
    DocumentEditView* editView() const;

    // The locked banner's action: tries the typed password through the model; once it has
    // unlocked the PDF the password field is emptied, the PDF is opened again and a banner
    // says where the password was saved.
    void unlock();

    // Replaces how documents are read (tests slow one down to finish after another).
    void setLoader(DocumentLoader loader) { loader_ = std::move(loader); }
    // A load runs whose result will be shown.
    bool isLoading() const { return load_->isLoading(); }

private:
    void buildContent();
    // The loader of the document shown, with what it needs taken now; none without one.
    ScreenLoad<DocumentLoadResult>::Loader loader() const;
    void assign(DocumentLoadResult result);
    void unlocked(std::optional<zelt::SecretsPlace> saved);
    void refresh();
    void rebuildHeader();
    void rebuildBanner();
    void rebuildPreview();
    void rebuildTab(bool force);
    void takeRequestedPage();
    void reset();

    AppModel& model_;
    DocumentHeaderControls controls_;
    DocumentLoader loader_ = loadDocument;
    ScreenLoad<DocumentLoadResult>* load_ = nullptr;

    // Widgets
    QStackedWidget* stack_ = nullptr;  // empty state | document
    QWidget* document_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> header_;
    QPointer<StatusBanner> banner_;
    QWidget* bannerBox_ = nullptr;
    QStackedWidget* previewHost_ = nullptr;
    QPointer<PdfPageView> pdfView_;
    QButtonGroup* tabs_ = nullptr;
    QStackedWidget* tabHost_ = nullptr;
    QPointer<PageTextPane> textPane_;
    QPointer<DocumentEditView> editView_;

    // The pane's state, reset for every other document
    std::optional<std::string> id_;
    std::optional<DocRow> row_;
    std::int64_t page_ = 1;
    std::string tab_ = "en";
    std::vector<zelt::PageFile> pages_;
    std::optional<zelt::Extraction> extraction_;
    std::optional<std::string> pagesProblem_;       // page files there that did not read, in words
    std::optional<std::string> extractionProblem_;  // likewise the extraction
    std::shared_ptr<QPdfDocument> pdf_;
    std::string password_;
    // What the banner says after this pane's Unlock saved the password: where it went.
    std::optional<std::string> unlockedNote_;
    std::vector<std::string> versions_;
    // Why the document's file cannot be read, once a load has looked; a file other than a PDF
    // found readable is not read again for this document.
    std::optional<std::string> fileProblem_;
    bool fileChecked_ = false;
    bool loaded_ = false;
    bool summaryExpanded_ = false;

    // What the sections were last built from, so that an unchanged reload rebuilds nothing.
    BannerKind bannerKind_ = BannerKind::none;
    struct BannerInputs {
        DocRow row;
        bool processing = false;
        std::optional<std::string> unlockedNote;
        bool operator==(const BannerInputs&) const = default;
    };
    std::optional<BannerInputs> bannerBuiltFor_;
    pane::Preview previewKind_ = pane::Preview::none;
    std::optional<std::pair<pane::Preview, const void*>> previewBuiltFor_;
    struct TabInputs {
        std::string tab;
        DocRow row;
        std::vector<zelt::PageFile> pages;
        std::optional<zelt::Extraction> extraction;
        std::optional<std::string> problem;
        bool canProcess = false;
        std::string lockedNote;
        bool operator==(const TabInputs&) const = default;
    };
    std::optional<TabInputs> tabBuiltFor_;
};

}  // namespace zeltara
