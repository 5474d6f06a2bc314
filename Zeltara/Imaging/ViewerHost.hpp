#pragma once

#include <QWidget>

#include <string>

class QStackedWidget;

namespace zeltara {

class AppModel;
class WebView;

// The study detail's 3D mode: the disc's HTML viewer at `relativePath` in a web view with the
// orientation caption over its corner. The web view exists only while Imaging is the screen
// shown (a black area stands in otherwise, and coming back loads the page anew); a viewer whose
// file is missing, or no open library, shows "Viewer file not found". The page may load only
// files inside the study's folder (WebView::setAllowedFolder). Main thread only.
class ViewerHost final : public QWidget {
public:
    ViewerHost(AppModel& model, std::string studyPath, std::string relativePath, QWidget* parent = nullptr);

    // The web view while it exists.
    WebView* webView() const { return web_; }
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
    QWidget* notFound_ = nullptr;
    WebView* web_ = nullptr;
    QWidget* caption_ = nullptr;
};

}  // namespace zeltara
