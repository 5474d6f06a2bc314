#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;

namespace zeltara {

class WebFolderRule;

// A local HTML file (such as the 3D viewer that came with a radiology disc) with the files
// beside it readable. Until the page paints, the view shows the window's background colour
// (opaque, as a translucent page may not draw at all under software OpenGL). Main thread only.
//
// Each view has an off-the-record profile of its own, so the folder limit below, the page's
// storage and its cache stay with this view and go with it. The limit is a WebFolderRule held
// by the view, its page (asked for each navigation, on the GUI thread) and its profile's request
// interceptor (asked for every request: documents, frames, every sub-resource). Qt 6 calls the
// interceptor on the GUI thread too, where Qt 5 called it on WebEngine's IO thread; the rule
// takes a mutex for every read and write, so it stays sound on either thread.
class WebView final : public QWidget {
public:
    explicit WebView(const QString& filePath, QWidget* parent = nullptr);
    ~WebView() override;

    // Loads the file again only when it names another file than the page shown.
    void setFile(const QString& filePath);

    // From now on only files inside `folder` load (a link leading out counts as outside), besides
    // the data: and blob: URLs a page builds itself: no other file, no network. A navigation out
    // of the folder keeps the page shown, new windows are refused, and a refused request is
    // written to the log once per URL. The page shown is loaded again under the limit.
    void setAllowedFolder(const QString& folder);
    // Shows `filePath` limited to `folder` (as above), loading only when the file or the folder
    // is another than before: a view kept for the next page of the same folder reloads nothing.
    void setFileIn(const QString& filePath, const QString& folder);

    QWebEngineView* view() const { return view_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void matchBackground();
    void loadNow(const QUrl& url);

    std::shared_ptr<WebFolderRule> rule_;
    QWebEngineProfile* profile_;
    QWebEnginePage* page_;
    QWebEngineView* view_;
};

// A file URL with "." and ".." segments and doubled slashes resolved, for comparison.
QUrl standardizedFileUrl(const QUrl& url);

}  // namespace zeltara
