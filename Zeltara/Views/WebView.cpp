#include "Zeltara/Views/WebView.hpp"

#include <QDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace zeltara {

QUrl standardizedFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return url.adjusted(QUrl::NormalizePathSegments);
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

WebView::WebView(const QString& filePath, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    view_->page()->setBackgroundColor(Qt::transparent);
    // The page may read the scripts, models and pictures that lie beside it, and nothing remote.
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    layout->addWidget(view_);
    setFile(filePath);
}

void WebView::setFile(const QString& filePath) {
    const QUrl target = standardizedFileUrl(QUrl::fromLocalFile(filePath));
    if (!view_->url().isEmpty() && standardizedFileUrl(view_->url()) == target) return;
    view_->load(target);
}

}  // namespace zeltara
