/*
 * Hands files to the desktop: open goes through Qt's URL handling, and reveal makes a D-Bus call
 * that falls back on open.
 */
#include "Zeltara/DocumentDetail/Workspace.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace zeltara::workspace {

void open(const std::filesystem::path& file) {
    // fromLocalFile takes the string as a path, so characters such as # or ? in a file name are
    // not read as URL syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void reveal(const std::filesystem::path& file) {
    const QString url = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url} << QString();
    // Blocks the calling thread for at most 2000 milliseconds. A missing service, an error or a
    // timeout all give something other than a ReplyMessage, and the parent folder is opened
    // instead.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (answer.type() != QDBusMessage::ReplyMessage) open(file.parent_path());
}

}  // namespace zeltara::workspace
