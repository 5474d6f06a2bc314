#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace zeltara {

// A local HTML file (such as the 3D viewer that came with a radiology disc) with the files
// beside it readable, drawing no background of its own until the page paints. Main thread only.
class WebView final : public QWidget {
public:
    explicit WebView(const QString& filePath, QWidget* parent = nullptr);

    // Loads the file again only when it names another file than the page shown.
    void setFile(const QString& filePath);
    QWebEngineView* view() const { return view_; }

private:
    QWebEngineView* view_;
};

// A file URL with "." and ".." segments and doubled slashes resolved, for comparison.
QUrl standardizedFileUrl(const QUrl& url);

}  // namespace zeltara
