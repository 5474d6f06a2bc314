#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

namespace zeltara {

// Whether `url` may load in a web view limited to `folder` (an absolute path with its links
// resolved): a file inside the folder, after resolving "." / ".." and symbolic links (a link
// leading out is outside), or a data:/blob: URL or an empty or inline frame (about:blank,
// about:srcdoc) the page builds itself. Nothing else loads: no other scheme, no file beside
// the folder, no file on another host.
bool folderAllows(const QString& folder, const QUrl& url);

// `path` with "." / ".." and symbolic links resolved; for a file that does not exist, its
// deepest existing folder is resolved and the rest appended.
QString resolvedPath(const QString& path);

// The folder a web view is limited to, shared between the GUI thread (which sets it) and
// whichever thread WebEngine asks its request interceptor on: every member takes the one
// mutex, and the file system is read outside it. Without a folder set everything is allowed,
// as for any other web view of local files.
class WebFolderRule final {
public:
    // Limits loading to `folder` (resolved here, once).
    void setFolder(const QString& folder);
    std::optional<QString> folder() const;

    // Whether `url` may load; the first refusal of each URL is written to the log, and a page
    // that keeps asking for new URLs stops being logged after a bound.
    bool allows(const QUrl& url);

private:
    mutable std::mutex mutex_;
    std::optional<QString> folder_;
    QSet<QString> logged_;
};

}  // namespace zeltara
