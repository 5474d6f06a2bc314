#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cstdlib>
#include <optional>

#include "Zeltara/Shared/Workspace.hpp"
#include "tests/support/WaitUntil.hpp"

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
    const bool both = zelt::test::waitUntil([&] { return opened.urls.size() >= 2; });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    ASSERT_TRUE(both);
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/Medical/Labs")));
    EXPECT_EQ(opened.urls[1], QUrl::fromLocalFile(QStringLiteral("/tmp/Medical/Labs/2024 report.pdf")));
}

// A file name is bytes that need not be UTF-8 (a picture of a disc unpacked from an old
// archive): the URL the desktop is asked to open names those bytes, percent-encoded.
TEST(Workspace, AFileNamedInLatin1IsOpenedByItsOwnName) {
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    zeltara::workspace::open("/tmp/Medical/MR/Kolen\xE1/lev\xE9 #1.png");
    const bool asked = zelt::test::waitUntil([&] { return !opened.urls.empty(); });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_TRUE(asked);
    EXPECT_EQ(opened.urls[0].toEncoded(), QByteArray("file:///tmp/Medical/MR/Kolen%E1/lev%E9%20%231.png"));
    EXPECT_EQ(QByteArray::fromPercentEncoding(opened.urls[0].path(QUrl::FullyEncoded).toLatin1()),
              QByteArray("/tmp/Medical/MR/Kolen\xE1/lev\xE9 #1.png"));
}

// With nothing on the system to open a folder or a file (the offscreen platform opens nothing),
// the refusal is said, naming what could not be opened.
TEST(Workspace, NothingToOpenAFolderOrAFileIsSaid) {
    std::vector<std::string> said;
    zeltara::workspace::setRefusalHandler([&](const std::string& message) { said.push_back(message); });
    const std::filesystem::path folder = "/tmp/Medical/Labs";
    zeltara::workspace::openFolder(folder);
    zeltara::workspace::open(folder / "2024 report.pdf");
    zeltara::workspace::setRefusalHandler({});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], zeltara::workspace::noFolderOpenerText(folder));
    EXPECT_NE(said[0].find("/tmp/Medical/Labs"), std::string::npos);
    EXPECT_EQ(said[1], zeltara::workspace::noFileOpenerText(folder / "2024 report.pdf"));

    // A file to reveal, with no file manager to ask either: the file is named with its folder.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> saved = bus ? std::optional<std::string>(bus) : std::nullopt;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    zeltara::workspace::setRefusalHandler([&](const std::string& message) { said.push_back(message); });
    zeltara::workspace::reveal(folder / "2024 report.pdf");
    zeltara::workspace::setRefusalHandler({});
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[2],
              "Nothing on this system opens folders: no file manager is installed or set as the default for "
              "folders. \u201C2024 report.pdf\u201D is in /tmp/Medical/Labs.");
    said.pop_back();

    // Where the desktop opens them, nothing is said.
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    zeltara::workspace::setRefusalHandler([&](const std::string& message) { said.push_back(message); });
    zeltara::workspace::openFolder(folder);
    zeltara::workspace::setRefusalHandler({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(said.size(), 2u);
    EXPECT_EQ(opened.urls.size(), 1u);
}

}  // namespace

#include "WorkspaceTest.moc"
