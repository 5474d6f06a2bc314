#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zeltara/Views/CanvasGeometry.hpp"

using namespace zeltara;

namespace {

// A 1000 × 500 picture in a 400 × 300 view without a window (backing factor 2): fit 0.4.
CanvasGeometry fitted(QSizeF picture = {1000, 500}, QSizeF view = {400, 300}) {
    CanvasGeometry geometry;
    geometry.setBacking(1, false);
    geometry.setViewSize(view);
    geometry.setPictureSize(picture);
    geometry.apply();
    return geometry;
}

// The picture point (in picture pixels) shown at a view point.
QPointF pictureAt(const CanvasGeometry& geometry, QPointF viewPoint) {
    const QRectF rect = geometry.pictureRect();
    return (viewPoint - rect.topLeft()) / geometry.scale();
}

}  // namespace

TEST(CanvasGeometry, ZoomTextsRoundHalfAwayFromZero) {
    const struct {
        bool hasPicture;
        bool isFit;
        double scale;
        double backing;
        std::string text;
    } cases[] = {
        {false, true, 1, 2, "—"},       {true, true, 0.185, 2, "Fit 37%"}, {true, false, 1.25, 2, "250%"},
        {true, false, 0.5, 2, "100%"},  {true, false, 0.0625, 2, "13%"},    {true, false, 0.061, 2, "12%"},
        {true, false, 0.0025, 2, "1%"}, {true, true, 4, 2, "Fit 800%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas::zoomText(c.hasPicture, c.isFit, c.scale, c.backing), c.text) << c.scale;
    }
}

TEST(CanvasGeometry, FitCentresAndFollowsTheView) {
    CanvasGeometry geometry = fitted();
    EXPECT_DOUBLE_EQ(geometry.scale(), 0.4);
    EXPECT_EQ(geometry.pictureRect(), QRectF(0, 50, 400, 200));
    EXPECT_EQ(geometry.zoomText(), "Fit 80%");
    geometry.setViewSize({2000, 2000});
    geometry.apply();
    EXPECT_DOUBLE_EQ(geometry.scale(), 2);  // a fitted picture grows with the view
    geometry.setViewSize({0, 0});
    geometry.apply();
    EXPECT_DOUBLE_EQ(geometry.scale(), 1);  // no width to fit into
    EXPECT_EQ(fitted({0, 0}).zoomText(), "—");
}

TEST(CanvasGeometry, ZoomKeepsThePointUnderThePointerAndStopsAtItsLimits) {
    CanvasGeometry geometry = fitted();
    const QPointF pointer(100, 120);
    const QPointF before = pictureAt(geometry, pointer);
    ASSERT_TRUE(geometry.zoom(1.0, pointer));
    EXPECT_FALSE(geometry.isFit());
    const QPointF after = pictureAt(geometry, pointer);
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);

    // Without a window the backing factor is 2: at most 800 % (scale 4), at least half of fit.
    for (int step = 0; step < 20; ++step) geometry.perform(CanvasCommand::Kind::zoomIn);
    EXPECT_DOUBLE_EQ(geometry.scale(), 4);
    EXPECT_EQ(geometry.zoomText(), "800%");
    EXPECT_FALSE(geometry.zoom(9, pointer));  // already at the limit: nothing changes
    for (int step = 0; step < 40; ++step) geometry.perform(CanvasCommand::Kind::zoomOut);
    EXPECT_DOUBLE_EQ(geometry.scale(), 0.2);

    geometry.setBacking(2, true);  // with a window the upper limit is 8 ÷ its factor
    geometry.zoom(100, pointer);
    EXPECT_DOUBLE_EQ(geometry.scale(), 4);
    geometry.setBacking(1, true);
    geometry.zoom(100, pointer);
    EXPECT_DOUBLE_EQ(geometry.scale(), 8);

    geometry.perform(CanvasCommand::Kind::actual);
    EXPECT_DOUBLE_EQ(geometry.scale(), 1);
    geometry.perform(CanvasCommand::Kind::fit);
    EXPECT_TRUE(geometry.isFit());
    EXPECT_DOUBLE_EQ(geometry.scale(), 0.4);
}

TEST(CanvasGeometry, DoubleClickTogglesBetweenFitAndActualSize) {
    const QPointF pointer(300, 100);
    CanvasGeometry geometry = fitted();
    const QPointF under = pictureAt(geometry, pointer);
    geometry.toggleFit(pointer);  // fitted: to 100 % about the pointer
    EXPECT_DOUBLE_EQ(geometry.scale(), 0.5);
    EXPECT_EQ(geometry.zoomText(), "100%");
    EXPECT_NEAR(pictureAt(geometry, pointer).x(), under.x(), 1e-9);
    geometry.toggleFit(pointer);  // at 100 %: back to fit
    EXPECT_TRUE(geometry.isFit());

    const struct {
        double percent;
        bool fitsAfter;
    } cases[] = {{50, false}, {97, false}, {98, true}, {99, true}, {250, true}};
    for (const auto& c : cases) {
        CanvasGeometry zoomed = fitted();
        zoomed.zoom(c.percent / 200, pointer);
        zoomed.toggleFit(pointer);
        EXPECT_EQ(zoomed.isFit(), c.fitsAfter) << c.percent;
        if (!c.fitsAfter) {
            EXPECT_EQ(zoomed.zoomText(), "100%") << c.percent;
        }
    }
}

TEST(CanvasGeometry, PanningKeepsSixtyPointsOfThePictureInView) {
    CanvasGeometry geometry = fitted();
    EXPECT_FALSE(geometry.drag({50, 0}));  // fitted and no larger than the view: nothing moves
    EXPECT_TRUE(geometry.isFit());

    geometry.zoom(2, {200, 150});  // 2000 × 1000 points in a 400 × 300 view
    geometry.drag({100000, -100000});
    // limit = (picture × scale + view) ÷ 2 − 60
    EXPECT_DOUBLE_EQ(geometry.offset().x(), (2000 + 400) / 2.0 - 60);
    EXPECT_DOUBLE_EQ(geometry.offset().y(), -((1000 + 300) / 2.0 - 60));
    EXPECT_DOUBLE_EQ(geometry.pictureRect().left(), 400 - 60);

    // A picture narrower than 60 points moves until its inner edge is 60 points from the edge,
    // so all of it stays in view.
    CanvasGeometry narrow = fitted({40, 400}, {400, 300});
    narrow.zoom(1, {200, 150});
    narrow.drag({-1000, 1000});
    EXPECT_DOUBLE_EQ(narrow.pictureRect().left(), 60 - 40);
    EXPECT_DOUBLE_EQ(narrow.pictureRect().top(), 300 - 60);

    CanvasGeometry noPicture;
    noPicture.setViewSize({400, 300});
    EXPECT_FALSE(noPicture.drag({10, 10}));
}

TEST(CanvasGeometry, ANewPictureSizeFitsAgainAndTheSameSizeKeepsTheZoom) {
    CanvasGeometry geometry = fitted();
    geometry.zoom(1, {0, 0});
    EXPECT_FALSE(geometry.setPictureSize({1000, 500}));
    EXPECT_FALSE(geometry.isFit());
    EXPECT_TRUE(geometry.setPictureSize({500, 1000}));
    EXPECT_TRUE(geometry.isFit());
    EXPECT_EQ(geometry.offset(), QPointF());
}

TEST(CanvasGeometry, MagnifiesSharplyOnlyAboveThreeHundredPercent) {
    CanvasGeometry geometry = fitted();
    geometry.setBacking(2, true);
    geometry.zoom(1.5, {0, 0});
    EXPECT_FALSE(geometry.magnifiesSharply());
    geometry.zoom(1.6, {0, 0});
    EXPECT_TRUE(geometry.magnifiesSharply());
}
