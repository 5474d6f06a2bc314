#include "Zeltara/Shared/Workspace.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>

namespace zeltara::workspace {
namespace {

// File names are bytes on Linux; the file-name codec keeps them as the system writes them.
QUrl urlOf(const std::filesystem::path& file) { return QUrl::fromLocalFile(QFile::decodeName(file.c_str())); }

}  // namespace

void open(const std::filesystem::path& file) { QDesktopServices::openUrl(urlOf(file)); }

void reveal(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return;
    const QUrl folder = urlOf(files.front().parent_path());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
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
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        if (done->isError()) QDesktopServices::openUrl(folder);
        done->deleteLater();
    });
}

void reveal(const std::filesystem::path& file) { reveal(std::vector<std::filesystem::path>{file}); }

}  // namespace zeltara::workspace
