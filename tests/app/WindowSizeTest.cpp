/*
 * Checks how the main window's size is chosen, kept as text and restored. The first two tests call
 * the windowsize functions on plain values, with no window. The last goes through a real
 * MainWindow: it seeds the harness's store, opens the window, resizes it, has it save, and reads
 * the store back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shell/MainWindow.hpp"
#include "Zeltara/Shell/WindowSize.hpp"
#include "tests/app/ShellHarness.hpp"

namespace {

using namespace zeltara;

TEST(WindowSize, TheFirstSizeFitsTheScreenAndNeverGoesBelowTheMinimum) {
    struct Case {
        const char* what;
        QRect available;
        std::optional<QSize> stored;
        QSize expected;
    };
    // The expected sizes leave 16 pixels of the available width and 48 of the height free, then
    // apply the 1100x700 minimum. For the 1366x736 screen that gives 1350x688, and the height is
    // raised to 700. An empty rectangle sets no limit.
    const Case cases[] = {
        {"a large screen", QRect(0, 0, 2560, 1400), std::nullopt, QSize(1440, 900)},
        {"a laptop screen under a panel", QRect(0, 32, 1366, 736), std::nullopt, QSize(1350, 700)},
        {"a screen a little smaller than the standard size", QRect(0, 0, 1440, 900), std::nullopt, QSize(1424, 852)},
        {"the user's own size", QRect(0, 0, 1920, 1080), QSize(1200, 760), QSize(1200, 760)},
        {"a size left on a larger screen", QRect(0, 0, 1920, 1080), QSize(2500, 1300), QSize(1904, 1032)},
        {"a stored size below the minimum", QRect(0, 0, 1920, 1080), QSize(400, 300), QSize(1100, 700)},
        {"a screen smaller than the minimum", QRect(0, 0, 800, 600), std::nullopt, QSize(1100, 700)},
        {"no screen known", QRect(), std::nullopt, QSize(1440, 900)},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsize::first(c.available, c.stored), c.expected) << c.what;
}

TEST(WindowSize, TheStoredTextGoesBothWaysAndNonsenseIsNoSize) {
    EXPECT_EQ(windowsize::parse(windowsize::text(QSize(1280, 800))), QSize(1280, 800));
    // One missing, zero, negative or far too large number makes the whole text invalid; the good
    // half is not kept.
    for (const char* text : {"", "1280", "1280x", "x800", "0x800", "1280x-5", "wide", "1280x800x2", "99999999x800"}) {
        EXPECT_EQ(windowsize::parse(text), std::nullopt) << text;
    }
}

TEST(WindowSize, TheWindowOpensAtTheSizeTheUserLastLeftWhereItFits) {
    test::ShellHarness harness;
    harness.model->isOpening = false;
    harness.stored.set(keys::mainWindowSize.name, "1150x720");
    {
        MainWindow window(*harness.model, harness.defaults);
        // The offscreen screen is small: the stored size, fitted to it.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(window.size(), windowsize::first(available, QSize(1150, 720)));
        // The minimum width can exceed a small screen, so the larger of the two is the limit.
        EXPECT_LE(window.width(), std::max(1100, available.width()));
        window.resize(1180, 740);
        window.rememberSize();
    }
    EXPECT_EQ(harness.stored.string(keys::mainWindowSize.name), std::optional<std::string>("1180x740"));
}

}  // namespace
