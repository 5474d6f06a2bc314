#pragma once

#include <QWidget>

#include <string>

class QStackedWidget;

namespace zeltara {

class AppModel;
class EmptyStateView;
class WebView;

// The study detail's 3D mode: the disc's HTML viewer at `relativePath` in a web view with the
// orientation caption over its corner. While Imaging is not the screen shown a black area
// stands in; a viewer whose file is missing, or no open library, shows "Viewer file not found".
// The page may load only files inside the study's folder (WebView::setAllowedFolder).
//
// The web view is made once, when the viewer first shows, and then kept (hidden while away)
// for as long as the host lives: WebEngine keeps a few megabytes of every page it ever made,
// also after the page is deleted, so a page made anew on every return to the screen or the
// mode would grow the application without end. Coming back shows the same page; only another
// viewer file or folder loads anew. The hidden page is left as it is (WebEngine draws no frame of
// it): freezing it while away cost its renderer about 2.5 MB at each return. Main thread only.
class ViewerHost final : public QWidget {
public:
    ViewerHost(AppModel& model, std::string studyPath, std::string relativePath, QWidget* parent = nullptr);

    // Another viewer of a study in the same web view (loaded only when it is another page).
    void setViewer(std::string studyPath, std::string relativePath);
    // The web view once made.
    WebView* webView() const { return web_; }
    bool showsWebView() const;
    bool showsNotFound() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeCaption();

    AppModel& model_;
    std::string studyPath_;
    std::string relativePath_;
    QStackedWidget* stack_ = nullptr;
    QWidget* black_ = nullptr;
    EmptyStateView* notFound_ = nullptr;
    WebView* web_ = nullptr;
    QWidget* caption_ = nullptr;
};

}  // namespace zeltara
