#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>

#include "Zeltara/App/MainWindow.hpp"
#include "Zeltara/App/WindowSnapshot.hpp"
#include "tests/support/TempDir.hpp"

namespace {

TEST(MainWindow, SnapshotIsAPngOfTheWindowsSize) {
    zeltara::MainWindow window;
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelt"));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 700));

    zelt::test::TempDir dir;
    const QString path = QString::fromStdString((dir / "shot.png").string());
    ASSERT_TRUE(zeltara::writeWindowSnapshot(window, path));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(window.size(), QSize(1440, 900));
}

}  // namespace
