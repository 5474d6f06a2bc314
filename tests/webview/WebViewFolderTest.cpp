#include <gtest/gtest.h>

#include <QImage>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "Zeltara/Views/WebFolderRule.hpp"
#include "Zeltara/Views/WebView.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

using namespace zeltara;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A disc's folder "study" with a picture beside its page, and things outside it: a folder
// "outside" with a picture and a text, a sibling "study2" whose name starts like the study's,
// and a link in the study that leads out.
struct Disc {
    zelt::test::TempDir temp;
    fs::path study = temp / "study";
    fs::path outside = temp / "outside";

    Disc() {
        fs::create_directories(study / "slices");
        fs::create_directories(outside);
        fs::create_directories(temp / "study2");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        picture.save(qpath(study / "slices" / "slice.png"));
        picture.save(qpath(outside / "secret.png"));
        picture.save(qpath(temp / "study2" / "beside.png"));
        writeText(outside / "secret.txt", "private");
        writeText(study / "notes.txt", "inside");
        writeText(study / "second.html", "<html><head><title>second</title></head></html>");
        writeText(outside / "away.html", "<html><head><title>away</title></head></html>");
        writeText(outside / "frame.html", "<html><head><title>frame</title></head></html>");
        fs::create_directory_symlink(outside, study / "link-out");
        fs::create_symlink(study / "slices" / "slice.png", study / "link-in.png");
    }
};

// Runs `script` in the page and waits for its value.
QVariant evaluate(QWebEngineView& view, const QString& script) {
    std::optional<QVariant> result;
    view.page()->runJavaScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(zelt::test::waitUntil([&] { return result.has_value(); }));
    return result.value_or(QVariant());
}

bool waitForTitle(QWebEngineView& view, const QString& title) {
    return zelt::test::waitUntil([&] { return view.title() == title; });
}

// One attempt of the page to read something: "img" loads a picture, "xhr" reads with an
// XMLHttpRequest. The page reports "loaded" or "refused" for each.
struct Attempt {
    const char* kind;
    std::string url;  // relative to the page, or absolute
    bool loads;
};

// A page in the study that makes every attempt and sets its title to "done" when all have
// answered; window.results holds the answers in order.
std::string attemptsPage(const std::vector<Attempt>& attempts) {
    std::string list;
    for (const Attempt& a : attempts) list += "['" + std::string(a.kind) + "','" + a.url + "'],";
    return "<html><head><title>loading</title></head><body><script>\n"
           "const attempts = [" + list + "];\n"
           "window.results = new Array(attempts.length);\n"
           "let left = attempts.length;\n"
           "function answer(i, what) { results[i] = what; if (--left === 0) document.title = 'done'; }\n"
           "attempts.forEach(([kind, url], i) => {\n"
           "  if (kind === 'img') {\n"
           "    const img = new Image();\n"
           "    img.onload = () => answer(i, 'loaded'); img.onerror = () => answer(i, 'refused');\n"
           "    img.src = url;\n"
           "  } else {\n"
           "    const xhr = new XMLHttpRequest();\n"
           "    xhr.onload = () => answer(i, xhr.responseText.length > 0 ? 'loaded' : 'refused');\n"
           "    xhr.onerror = () => answer(i, 'refused');\n"
           "    try { xhr.open('GET', url); xhr.send(); } catch (e) { answer(i, 'refused'); }\n"
           "  }\n"
           "});\n"
           "</script></body></html>";
}

std::vector<QString> answers(QWebEngineView& view) {
    std::vector<QString> out;
    for (const QVariant& v : evaluate(view, QStringLiteral("window.results")).toList()) out.push_back(v.toString());
    return out;
}

}  // namespace

TEST(WebFolderRule, JudgesUrlsByTheResolvedPath) {
    Disc disc;
    const QString folder = resolvedPath(qpath(disc.study));
    const QString root = resolvedPath(qpath(disc.temp.path()));
    struct Case {
        QUrl url;
        bool allowed;
    };
    const std::vector<Case> cases{
        {QUrl::fromLocalFile(folder + "/slices/slice.png"), true},
        {QUrl::fromLocalFile(folder), true},
        {QUrl::fromLocalFile(folder + "/not-there/yet.png"), true},        // missing, but inside
        {QUrl::fromLocalFile(folder + "/link-in.png"), true},              // a link that stays inside
        {QUrl::fromLocalFile(folder + "/slices/../notes.txt"), true},
        {QUrl(QStringLiteral("data:image/png;base64,AAAA")), true},
        {QUrl(QStringLiteral("blob:file:///0b1c-22")), true},
        {QUrl(QStringLiteral("about:blank")), true},
        {QUrl(QStringLiteral("about:config")), false},
        {QUrl::fromLocalFile(folder + "/../outside/secret.png"), false},
        {QUrl(QStringLiteral("file://") + folder + "/slices/../../outside/secret.txt"), false},
        {QUrl::fromLocalFile(folder + "/link-out/secret.png"), false},     // a link that leads out
        {QUrl::fromLocalFile(root + "/study2/beside.png"), false},         // same prefix, other folder
        {QUrl::fromLocalFile(root + "/outside/missing.png"), false},
        {QUrl(QStringLiteral("file://server") + folder + "/notes.txt"), false},
        {QUrl(QStringLiteral("http://127.0.0.1/") + folder), false},
        {QUrl(QStringLiteral("https://example.org/model.js")), false},
        {QUrl(QStringLiteral("file:")), false},
    };
    for (const Case& c : cases) EXPECT_EQ(folderAllows(folder, c.url), c.allowed) << c.url.toString().toStdString();
}

TEST(WebFolderRule, LogsEachRefusedUrlOnce) {
    Disc disc;
    zelt::test::LogCapture log;
    WebFolderRule rule;
    const QUrl outside = QUrl::fromLocalFile(qpath(disc.outside / "secret.txt"));
    EXPECT_TRUE(rule.allows(outside));  // no folder set: a plain local web view
    EXPECT_TRUE(log.lines().empty());
    rule.setFolder(qpath(disc.study));
    EXPECT_FALSE(rule.allows(outside));
    EXPECT_FALSE(rule.allows(outside));
    EXPECT_TRUE(rule.allows(QUrl::fromLocalFile(qpath(disc.study / "notes.txt"))));
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find("secret.txt"), std::string::npos);
}

// The same page with and without the limit: without it the outside files load (so the page
// really reaches them), with it only the study's own files do.
TEST(WebViewFolder, SubResourcesOutsideTheFolderAreRefused) {
    Disc disc;
    QTcpServer network;
    ASSERT_TRUE(network.listen(QHostAddress::LocalHost));
    const std::string http = "http://127.0.0.1:" + std::to_string(network.serverPort()) + "/scan.png";
    const std::string absolute = "file://" + (disc.outside / "secret.txt").string();
    const std::vector<Attempt> attempts{
        {"img", "slices/slice.png", true},      {"xhr", "notes.txt", true},
        {"img", "link-in.png", true},           {"img", "../outside/secret.png", false},
        {"xhr", "../outside/secret.txt", false}, {"xhr", absolute, false},
        {"img", "link-out/secret.png", false},  {"xhr", "link-out/secret.txt", false},
        {"img", "../study2/beside.png", false}, {"img", http, false},
        {"xhr", http, false},
    };

    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "not limited");
        // Without the limit a picture from the network would wait on the silent server.
        std::vector<Attempt> tried;
        for (const Attempt& a : attempts)
            if (limited || !a.url.starts_with("http")) tried.push_back(a);
        writeText(disc.study / "viewer.html", attemptsPage(tried));
        zelt::test::LogCapture log;
        WebView web(qpath(disc.study / "viewer.html"));
        if (limited) web.setAllowedFolder(qpath(disc.study));
        web.resize(400, 300);
        web.show();
        ASSERT_TRUE(waitForTitle(*web.view(), QStringLiteral("done")));
        const std::vector<QString> got = answers(*web.view());
        ASSERT_EQ(got.size(), tried.size());
        for (std::size_t i = 0; i < tried.size(); ++i) {
            const bool expected = limited ? tried[i].loads : true;
            EXPECT_EQ(got[i].toStdString(), expected ? "loaded" : "refused")
                << tried[i].kind << " " << tried[i].url;
        }
        if (limited) {
            EXPECT_FALSE(network.hasPendingConnections());
            const std::string logged = log.text();
            EXPECT_NE(logged.find("secret.png"), std::string::npos);
            EXPECT_EQ(logged.find("slice.png"), std::string::npos);
        }
    }
}

TEST(WebViewFolder, NavigationOutOfTheFolderKeepsThePage) {
    Disc disc;
    writeText(disc.study / "viewer.html",
              "<html><head><title>viewer</title></head><body><script>window.marker = 7;</script></body></html>");
    zelt::test::LogCapture log;
    WebView web(qpath(disc.study / "viewer.html"));
    web.setAllowedFolder(qpath(disc.study));
    web.resize(400, 300);
    web.show();
    ASSERT_TRUE(waitForTitle(*web.view(), QStringLiteral("viewer")));
    const QUrl page = web.view()->url();

    // New windows are refused, inside the folder or not.
    EXPECT_TRUE(evaluate(*web.view(), QStringLiteral("window.open('second.html') === null")).toBool());

    // Each target is another URL, so each refusal is logged anew.
    const std::string secret = "file://" + (disc.outside / "secret.txt").string();
    for (const std::string& target : {std::string("../outside/away.html"), std::string("link-out/away.html"), secret}) {
        SCOPED_TRACE(target);
        const std::size_t before = log.lines().size();
        evaluate(*web.view(), QString::fromStdString("window.location = '" + target + "'; 1"));
        // The refusal is logged; the page and its script state are still there.
        ASSERT_TRUE(zelt::test::waitUntil([&] { return log.lines().size() > before; }));
        EXPECT_EQ(web.view()->url(), page);
        EXPECT_EQ(evaluate(*web.view(), QStringLiteral("window.marker")).toInt(), 7);
        EXPECT_EQ(web.view()->title(), QStringLiteral("viewer"));
    }

    // A frame of a file outside stays empty.
    const std::size_t before = log.lines().size();
    evaluate(*web.view(), QStringLiteral("const frame = document.createElement('iframe');"
                                         "frame.src = '../outside/frame.html'; document.body.appendChild(frame); 1"));
    ASSERT_TRUE(zelt::test::waitUntil([&] { return log.lines().size() > before; }));
    EXPECT_EQ(evaluate(*web.view(), QStringLiteral("document.querySelector('iframe').contentWindow.location.href")).toString(),
              QStringLiteral("about:blank"));

    // A page of the study itself opens.
    evaluate(*web.view(), QStringLiteral("window.location = 'second.html'; 1"));
    EXPECT_TRUE(waitForTitle(*web.view(), QStringLiteral("second")));
}
