/*
 * Builds pages from summary fixtures and checks what the layout code makes of them: the words on
 * the page, the positions and heights, the chosen fit and the painted pixels. pageOf prepares a
 * summary, with a level where the test names one; layoutPage turns it into a drawing,
 * naturalHeight measures a level without a paper height, and fitPage settles on a level and a
 * scale. The expected heights hold only for the pinned fonts, so the fixture loads them once
 * before the first test runs.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Zeltara/VisitSummary/PageFonts.hpp"
#include "Zeltara/VisitSummary/SummaryPageLayout.hpp"
#include "tests/visitsummary/SummaryFixtures.hpp"

namespace zeltara::visitsummary {
namespace {

class SummaryPageLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadPageFonts()) << "the page's pinned fonts are missing"; }
};

int count(const QString& text, const QString& part) { return static_cast<int>(text.count(part)); }

TEST_F(SummaryPageLayout, AnEmptySummaryShowsEveryBlockWithItsEmptyText) {
    const PageDrawing page = layoutPage(test::pageOf(test::emptySummary()), a4, false);
    const QString text = page.plainText();
    EXPECT_TRUE(text.contains("Prepared from my own medical documents"));
    EXPECT_TRUE(text.contains("Prepared 20 Nov 2026"));
    // Five blocks share one empty text and the planned block has its own, so 5 + 1 accounts for
    // the six headings checked below.
    EXPECT_EQ(count(text, "None found in the documents."), 5) << text.toStdString();
    EXPECT_EQ(count(text, "Nothing scheduled in the documents."), 1);
    for (const char* heading : {"MEDICATIONS", "VISITS", "PLANNED", "CONDITIONS", "LATEST KEY RESULTS", "IMAGING"}) {
        EXPECT_TRUE(text.contains(heading)) << heading;
    }
    EXPECT_FALSE(text.contains("Stopped in the past"));
    EXPECT_FALSE(text.contains("Supplies and"));
    // simplified() turns line breaks and runs of spaces into single spaces, so the marker is found
    // wherever the disclaimer wraps.
    EXPECT_TRUE(text.simplified().contains(disclaimerMarker));
    EXPECT_EQ(page.width, a4.width);
    EXPECT_EQ(page.height, a4.height);
}

TEST_F(SummaryPageLayout, AFinishedPageKeepsItsFooterAtTheBottomAtAnyScale) {
    for (double scale : {1.0, 0.7}) {
        const PageDrawing page = layoutPage(test::pageOf(test::emptySummary()), a4, false, scale);
        // Relies on the disclaimer being the last text added to the drawing; the assertion below
        // stops the test if that order changes.
        const PageText& last = page.texts.back();
        ASSERT_TRUE(last.layout->text().contains(disclaimerMarker));
        const double bottom = last.origin.y() + last.layout->boundingRect().height();
        // Positions are in layout units and the paper is in page units, so the bottom is
        // multiplied back by the scale. The 24 unit gap shrinks with the page: at 0.7 the footer
        // ends 16.8 above the paper's edge.
        EXPECT_NEAR(bottom * scale, a4.height - 24 * scale, 0.01) << scale;
        EXPECT_EQ(page.width, a4.width) << "shrunk back to the paper";
        // Laid out at 1/scale of the paper: the rule under the header spans that width.
        EXPECT_NEAR(page.rects.front().rect.width(), a4.width / scale - 76, 0.01) << scale;
    }
}

TEST_F(SummaryPageLayout, LevelsCutWhatTheySayAndTheMoreLineCounts) {
    EXPECT_TRUE(layoutPage(test::pageOf(test::longSummary(2)), a4, true).plainText().contains("+ 4 more in the app"))
        << "16 medications, 12 shown";
    const QString loose = layoutPage(test::pageOf(test::longSummary(), 0), a4, true).plainText();
    EXPECT_FALSE(loose.contains("Also noted"));
    EXPECT_TRUE(loose.contains("Raised in messages, past 12 months (not diagnoses): cough, 1 Aug 2026"));
    EXPECT_FALSE(loose.contains("Sometime in January")) << "a planned month is not a day";
    EXPECT_TRUE(loose.contains("first noted 2019"));

    const QString dense = layoutPage(test::pageOf(test::longSummary(), 19), a4, true).plainText();
    // The match runs from the label straight into name 6, which pins the condition that opens the
    // paragraph; the semicolon shows that another follows.
    EXPECT_TRUE(dense.contains("Also noted: condition with a fairly long descriptive name 6;"));
    EXPECT_FALSE(dense.contains("first noted"));
    const QString densest = layoutPage(test::pageOf(test::longSummary(), 21), a4, true).plainText();
    EXPECT_FALSE(densest.contains("Also noted")) << "the last levels drop the extras";
    EXPECT_FALSE(densest.contains("Raised in messages"));

    auto twelve = test::longSummary(2);
    // Exactly at the limit of 12 nothing is left over, so the line must vanish rather than read "+
    // 0 more".
    twelve.medications.resize(12);
    EXPECT_FALSE(layoutPage(test::pageOf(twelve), a4, true).plainText().contains("more in the app"));
}

// The heights on the pinned fonts: a change here changes which level a user's page gets.
TEST_F(SummaryPageLayout, GoldenHeightsPerLevel) {
    const auto page = test::pageOf(test::longSummary());
    std::vector<int> heights;
    // The cast drops fractions, so only a change that crosses a whole unit shows up here.
    for (int level = 0; level < 22; ++level) heights.push_back(static_cast<int>(naturalHeight(page, level, a4.width)));
    // The heights do not fall steadily: level 13 gives 939 and level 14 is back at 1003. On A4,
    // 842 points high, the first level that fits is 20, with 829.
    const std::vector<int> golden{1393, 1287, 1203, 1203, 1159, 1159, 1147, 1147, 1097, 1057, 1018,
                                  1003, 954,  939,  1003, 954,  954,  939,  914,  914,  829,  800};
    std::string printed;
    for (int h : heights) printed += std::to_string(h) + ", ";
    EXPECT_EQ(heights, golden) << printed;
}

TEST_F(SummaryPageLayout, TheFitChoosesTheLoosestLevelThatFits) {
    const auto page = test::pageOf(test::longSummary());
    const FitOutcome outcome = fitPage(page, a4);
    ASSERT_TRUE(outcome.fits);
    EXPECT_EQ(outcome.fit.scale, 1.0);
    EXPECT_LE(naturalHeight(page, outcome.fit.level, a4.width), a4.height);
    // The next looser level has to be too high, or the fit gave up content needlessly. Level 0 has
    // no looser neighbour to compare with.
    if (outcome.fit.level > 0) {
        EXPECT_GT(naturalHeight(page, outcome.fit.level - 1, a4.width), a4.height);
    }

    EXPECT_EQ(fitPage(test::pageOf(test::emptySummary()), a4).fit, (Fit{0, 1.0}));

    // When even the last level, 21, is too high, the fit keeps that level and shrinks the page
    // instead.
    const FitOutcome huge = fitPage(test::pageOf(test::longSummary(6)), a4);
    EXPECT_EQ(huge.fit.level, 21);
    EXPECT_LT(huge.fit.scale, 1.0);
}

TEST_F(SummaryPageLayout, PaintsBlackTextOnWhitePaper) {
    const PageDrawing page = layoutPage(test::pageOf(test::longSummary()), a4, false);
    QImage image(595, 842, QImage::Format_ARGB32);
    // Starting from red means a white corner can only come from the page's own painting.
    image.fill(Qt::red);
    QPainter painter(&image);
    page.paint(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the paper covers the whole page";
    int dark = 0;
    for (int y = 0; y < 120; ++y) {
        // Pure red has a lightness of about 127, above the limit of 100, so unpainted background
        // is never counted as dark text.
        for (int x = 38; x < 300; ++x) dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 200) << "the title is drawn";
}

}  // namespace
}  // namespace zeltara::visitsummary
