#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <QWebEngineView>

#include <filesystem>
#include <fstream>

#include "Zeltara/Views/WebView.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

using namespace zeltara;

// A web view kept hidden for later (the 3D viewer while another screen shows) freezes its page
// and wakes it when shown; a page asked for while frozen still loads.
TEST(WebViewHidden, FreezesWhileHiddenWakesWhenShownAndStillLoads) {
    using State = QWebEnginePage::LifecycleState;
    zelt::test::TempDir temp;
    const auto page = [&](const char* name) {
        std::ofstream(temp / name) << "<html><head><title>" << name << "</title></head></html>";
        return QString::fromStdString((temp / name).string());
    };
    const QString first = page("first.html");
    const QString second = page("second.html");
    const QString folder = QString::fromStdString(temp.path().string());

    WebView web(first);
    web.setAllowedFolder(folder);
    web.resize(300, 200);
    web.show();
    QWebEnginePage& engine = *web.view()->page();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return engine.title() == "first.html"; }));

    web.hide();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return engine.lifecycleState() == State::Frozen; }));
    web.show();
    EXPECT_EQ(engine.lifecycleState(), State::Active);

    // Hidden and shown again at once: the freeze asked for by the hiding does not happen.
    web.hide();
    web.show();
    web.setFileIn(first, folder);  // the same page: nothing to load, nothing to wait for
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.lifecycleState(), State::Active);

    web.hide();
    ASSERT_TRUE(zelt::test::waitUntil([&] { return engine.lifecycleState() == State::Frozen; }));
    web.setFileIn(second, folder);
    EXPECT_TRUE(zelt::test::waitUntil([&] { return engine.title() == "second.html"; }));
}
