#include "Zeltara/Shared/Workspace.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace zeltara::workspace {
namespace {

// File names are bytes on Linux, and need not be UTF-8, which a QString path would have to be:
// the URL is made of the bytes, percent-encoded.
QUrl urlOf(const std::filesystem::path& file) {
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/"));
}

std::function<void(const std::string&)>& refusalHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

void refuse(const std::string& message) {
    if (refusalHandler()) refusalHandler()(message);
}

void openFolderURL(const std::filesystem::path& folder) {
    if (!QDesktopServices::openUrl(urlOf(folder))) refuse(noFolderOpenerText(folder));
}

// A reveal's fallback: the folder an item is in, opened; where nothing opens it, the item
// itself is named (the folder it is in would read as the one meant), or `notShown` is told.
void openFolderOf(const std::filesystem::path& item, const std::function<void()>& notShown) {
    if (QDesktopServices::openUrl(urlOf(item.parent_path()))) return;
    if (notShown) {
        notShown();
        return;
    }
    std::error_code error;
    refuse(noRevealText(item, std::filesystem::is_directory(item, error)));
}

}  // namespace

void setRefusalHandler(std::function<void(const std::string& message)> handler) { refusalHandler() = std::move(handler); }

std::string noFolderOpenerText(const std::filesystem::path& folder) {
    return std::string(noFolderOpener) + " The folder is " + folder.string() + ".";
}

std::string noRevealText(const std::filesystem::path& item, bool isFolder) {
    if (isFolder) return noFolderOpenerText(item);
    return std::string(noFolderOpener) + " \u201C" + item.filename().string() + "\u201D is in " +
           item.parent_path().string() + ".";
}

std::string noFileOpenerText(const std::filesystem::path& file) {
    return "Nothing on this system opens \u201C" + file.filename().string() + "\u201D: no application is set for its "
           "type. The file is in " + file.parent_path().string() + ".";
}

void open(const std::filesystem::path& file) {
    if (!QDesktopServices::openUrl(urlOf(file))) refuse(noFileOpenerText(file));
}

void openFolder(const std::filesystem::path& folder) { openFolderURL(folder); }

void reveal(const std::vector<std::filesystem::path>& files, std::function<void()> notShown) {
    if (files.empty()) return;
    const std::filesystem::path first = files.front();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(first, notShown);
        return;
    }
    QStringList uris;
    for (const auto& file : files) uris << urlOf(file).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asked without waiting, so a file manager that is slow to answer never holds the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [first, notShown = std::move(notShown)](QDBusPendingCallWatcher* done) {
                         if (done->isError()) openFolderOf(first, notShown);
                         done->deleteLater();
                     });
}

void reveal(const std::filesystem::path& file, std::function<void()> notShown) {
    reveal(std::vector<std::filesystem::path>{file}, std::move(notShown));
}

}  // namespace zeltara::workspace
