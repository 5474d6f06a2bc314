#include "Zeltara/Views/WebFolderRule.hpp"

#include "ZeltCore/util/Log.hpp"

#include <QDir>
#include <QFileInfo>

namespace zeltara {

namespace {

// A page may ask for many URLs; the log keeps the first of them, not all.
constexpr qsizetype maxLoggedUrls = 200;
constexpr qsizetype maxLoggedUrlLength = 300;

}  // namespace

QString resolvedPath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QString existing = clean;
    QString rest;
    // Walks up to the deepest part that exists, so a missing file is judged by its folder.
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) return clean;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) return clean;
    return canonical == QStringLiteral("/") ? (rest.isEmpty() ? canonical : rest) : canonical + rest;
}

bool folderAllows(const QString& folder, const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("data") || scheme == QStringLiteral("blob")) return true;
    // The empty and inline frames a page makes itself read nothing.
    if (scheme == QStringLiteral("about")) return url.path() == QStringLiteral("blank") || url.path() == QStringLiteral("srcdoc");
    if (scheme != QStringLiteral("file") || !url.host().isEmpty()) return false;
    const QString local = url.toLocalFile();
    if (local.isEmpty()) return false;
    const QString path = resolvedPath(local);
    if (path == folder) return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void WebFolderRule::setFolder(const QString& folder) {
    const QString resolved = resolvedPath(folder);
    std::lock_guard lock(mutex_);
    folder_ = resolved;
}

std::optional<QString> WebFolderRule::folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

bool WebFolderRule::allows(const QUrl& url) {
    const std::optional<QString> limit = folder();
    // The file system is asked outside the lock: resolving links may take a while on a slow disc.
    if (!limit || folderAllows(*limit, url)) return true;
    const QString text = url.toString().left(maxLoggedUrlLength);
    {
        std::lock_guard lock(mutex_);
        if (logged_.size() >= maxLoggedUrls || logged_.contains(text)) return false;
        logged_.insert(text);
    }
    zelt::log::write(QStringLiteral("The web view did not load %1: only files in %2 may load.").arg(text, *limit).toStdString());
    return false;
}

}  // namespace zeltara
