#include "Zeltara/Views/WebView.hpp"

#include "Zeltara/Views/WebFolderRule.hpp"

#include <QDir>
#include <QEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#if defined(__SANITIZE_ADDRESS__)
// WebEngine's own Chromium code frees some objects through a base of another size when a page
// goes, which AddressSanitizer would stop the program for; every program that shows a web view
// links this file, so the check is left out there.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace zeltara {

namespace {

// Asked by WebEngine for every request of the profile (on the GUI thread in Qt 6).
class FolderInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    FolderInterceptor(std::shared_ptr<WebFolderRule> rule, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), rule_(std::move(rule)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!rule_->allows(info.requestUrl())) info.block(true);
    }

private:
    std::shared_ptr<WebFolderRule> rule_;
};

// Refuses navigations out of the folder before they start, so the page stays instead of
// turning into an error page, and opens no windows.
class FolderPage final : public QWebEnginePage {
public:
    FolderPage(std::shared_ptr<WebFolderRule> rule, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), rule_(std::move(rule)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return rule_->allows(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    std::shared_ptr<WebFolderRule> rule_;
};

}  // namespace

QUrl standardizedFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return url.adjusted(QUrl::NormalizePathSegments);
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

WebView::WebView(const QString& filePath, QWidget* parent)
    : QWidget(parent), rule_(std::make_shared<WebFolderRule>()), profile_(new QWebEngineProfile(this)) {
    profile_->setUrlRequestInterceptor(new FolderInterceptor(rule_, profile_));
    page_ = new FolderPage(rule_, profile_, this);
    matchBackground();
    // The page may read the scripts, models and pictures that lie beside it, and nothing remote.
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    layout->addWidget(view_);
    setFile(filePath);
}

WebView::~WebView() {
    // WebEngine wants a profile's pages gone before the profile.
    delete view_;
    delete page_;
}

void WebView::matchBackground() {
    // The window's colour rather than a transparent page: a page background with any
    // transparency makes WebEngine blend its view over the window, and in an X window with
    // software OpenGL that blend often drew nothing at all (the 3D viewer was blank after a
    // switch to another mode and back). An opaque page draws every time.
    page_->setBackgroundColor(palette().color(QPalette::Window));
}

void WebView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) matchBackground();
}

void WebView::setFile(const QString& filePath) {
    const QUrl target = standardizedFileUrl(QUrl::fromLocalFile(filePath));
    if (!view_->url().isEmpty() && standardizedFileUrl(view_->url()) == target) return;
    loadNow(target);
}

void WebView::setFileIn(const QString& filePath, const QString& folder) {
    const auto before = rule_->folder();
    rule_->setFolder(folder);
    if (rule_->folder() == before) {
        setFile(filePath);
        return;
    }
    loadNow(standardizedFileUrl(QUrl::fromLocalFile(filePath)));
}

void WebView::setAllowedFolder(const QString& folder) {
    rule_->setFolder(folder);
    // What started loading before the limit was set loads again under it.
    const QUrl shown = view_->url();
    if (!shown.isEmpty()) loadNow(shown);
}

void WebView::loadNow(const QUrl& url) {
    view_->stop();
    view_->load(url);
}

}  // namespace zeltara
