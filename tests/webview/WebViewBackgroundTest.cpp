#include <gtest/gtest.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "Zeltara/Views/WebView.hpp"

using namespace zeltara;

// A translucent page background made WebEngine blend the view over the window, which under
// software OpenGL in an X window drew nothing: the page stays opaque, in the window's colour,
// also when the palette changes (the appearance switched while the page is shown).
TEST(WebViewBackground, OpaqueInTheWindowColourAndFollowsThePalette) {
    WebView web(QStringLiteral("/nonexistent/viewer.html"));
    const QColor initial = web.view()->page()->backgroundColor();
    EXPECT_EQ(initial.alpha(), 255);
    EXPECT_EQ(initial, web.palette().color(QPalette::Window));

    QPalette dark = web.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    web.setPalette(dark);
    EXPECT_EQ(web.view()->page()->backgroundColor(), QColor(30, 30, 32));

    const QPalette application = QApplication::palette();
    QPalette other = application;
    other.setColor(QPalette::Window, QColor(200, 210, 220));
    web.setPalette(QPalette());
    QApplication::setPalette(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(web.palette().color(QPalette::Window), QColor(200, 210, 220));
    EXPECT_EQ(web.view()->page()->backgroundColor(), QColor(200, 210, 220));
    QApplication::setPalette(application);
}
