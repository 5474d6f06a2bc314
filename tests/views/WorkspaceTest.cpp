#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QUrl>

#include <cstdlib>
#include <optional>

#include "Zeltara/Shared/Workspace.hpp"

namespace {

// Takes the URLs the desktop would be asked to open.
class OpenedUrls final : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// Without a file manager to ask (no session bus here), revealing a file opens its folder.
TEST(Workspace, RevealWithoutAFileManagerOpensTheFolder) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> saved = bus ? std::optional<std::string>(bus) : std::nullopt;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    zeltara::workspace::reveal(
        std::vector<std::filesystem::path>{"/tmp/Medical/Labs/2024 report.pdf", "/tmp/Medical/other.pdf"});
    zeltara::workspace::open("/tmp/Medical/Labs/2024 report.pdf");
    QElapsedTimer timer;
    timer.start();
    while (opened.urls.size() < 2 && timer.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/Medical/Labs")));
    EXPECT_EQ(opened.urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/Medical/Labs/2024 report.pdf")));
}

}  // namespace

#include "WorkspaceTest.moc"
