#include <gtest/gtest.h>

#include <QImage>
#include <QProgressBar>

#include "Zeltara/Views/BusyBarStyle.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

// A bar without a measure is seen to move while it is shown; one with a measure stays put.
TEST(BusyBarStyle, ABusyBarMovesAMeasuredOneStaysStill) {
    BusyBarStyle style;
    QProgressBar bar;
    bar.setStyle(&style);
    bar.setTextVisible(false);
    bar.setRange(0, 0);
    bar.resize(200, 10);
    bar.show();
    const QImage first = bar.grab().toImage();
    EXPECT_TRUE(zelt::test::waitUntil([&] { return bar.grab().toImage() != first; }));

    bar.setRange(0, 100);
    bar.setValue(40);
    const QImage measured = bar.grab().toImage();
    bar.repaint();
    EXPECT_EQ(bar.grab().toImage(), measured);
}

}  // namespace
}  // namespace zeltara::test
