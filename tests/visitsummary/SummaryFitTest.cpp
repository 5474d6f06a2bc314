/*
 * Checks the search that picks a density level and a scale so that a visit summary fits one sheet,
 * plus the parsing and formatting helpers around it. No real page is laid out: FakePage returns a
 * scripted height per level through the callback that bestFit receives and records each call, so
 * the tests can check the answer and also how many measurements it took and at what width. The
 * levels run from 0 to 21, and scaling starts only once the last of them, or a valid forced one,
 * is too tall.
 */
#include <gtest/gtest.h>

#include <map>

#include "Zeltara/VisitSummary/SummaryFit.hpp"

namespace zeltara::visitsummary {
namespace {

// A page whose height at each level is given; scaled layouts grow no taller (wider text
// wraps less), which is what the search relies on only through its measurements.
struct FakePage {
    std::vector<double> heights;  // per level at the paper's width
    std::vector<std::pair<int, double>> calls;

    // The callback captures this, so the FakePage must outlive the search that uses it.
    MeasurePage measure() {
        return [this](int level, double width) {
            calls.emplace_back(level, width);
            // The bounds check in at() throws for a level outside the list, so a search that runs
            // past level 21 fails the test instead of reading stray memory.
            return heights.at(static_cast<std::size_t>(level));
        };
    }
};

std::vector<double> fitsFrom(int first, double fitting = 800, double tall = 900) {
    std::vector<double> heights(22, tall);
    for (int i = first; i < 22; ++i) heights[static_cast<std::size_t>(i)] = fitting;
    return heights;
}

TEST(SummaryFit, TakesTheFirstLevelThatFits) {
    FakePage shortPage{fitsFrom(0)};
    const FitOutcome loose = bestFit(shortPage.measure(), a4);
    EXPECT_EQ(loose.fit, (Fit{0, 1.0}));
    EXPECT_TRUE(loose.fits);
    EXPECT_EQ(shortPage.calls.size(), 1u);

    FakePage page{fitsFrom(12)};
    const FitOutcome outcome = bestFit(page.measure(), a4);
    EXPECT_EQ(outcome.fit, (Fit{12, 1.0}));
    EXPECT_EQ(outcome.measurements, 13);
    EXPECT_FALSE(outcome.heightsLine);
    // A page exactly the paper's height fits.
    FakePage exact{fitsFrom(3, 842)};
    EXPECT_EQ(bestFit(exact.measure(), a4).fit.level, 3);
}

TEST(SummaryFit, ShrinksTheDensestLevelInStepsAndSaysWhenEvenThatIsTooTall) {
    // 842 / 0.91 ≈ 925: fits at the third step.
    FakePage page{std::vector<double>(22, 925)};
    const FitOutcome outcome = bestFit(page.measure(), a4);
    EXPECT_EQ(outcome.fit.level, 21);
    EXPECT_DOUBLE_EQ(outcome.fit.scale, 1.0 - 0.03 - 0.03 - 0.03);
    EXPECT_TRUE(outcome.fits);
    EXPECT_NEAR(page.calls.back().second, 595 / outcome.fit.scale, 1e-9) << "laid out wider, then shrunk";

    FakePage huge{std::vector<double>(22, 5000)};
    const FitOutcome overflow = bestFit(huge.measure(), a4);
    EXPECT_EQ(overflow.fit.level, 21);
    EXPECT_LE(overflow.fit.scale, 0.5);
    EXPECT_GT(overflow.fit.scale, 0.47);
    EXPECT_FALSE(overflow.fits) << "a page still taller than the paper must not pass as fitted";
    // All 22 levels at full scale, then 17 steps of 0.03 down to about 0.49, the first scale at or
    // below 0.5.
    EXPECT_EQ(overflow.measurements, 22 + 17);
}

TEST(SummaryFit, ForcedLevelIsUsedWhenValid) {
    FakePage page{fitsFrom(0)};
    EXPECT_EQ(bestFit(page.measure(), a4, {.forcedLevel = 3}).fit, (Fit{3, 1.0}));

    FakePage tall{std::vector<double>(22, 880)};  // 0.97 × 880 > 842, 0.94 × 880 fits
    const FitOutcome shrunk = bestFit(tall.measure(), a4, {.forcedLevel = 3});
    EXPECT_EQ(shrunk.fit.level, 3);
    EXPECT_DOUBLE_EQ(shrunk.fit.scale, 1.0 - 0.03 - 0.03);
    EXPECT_FALSE(bestFit(tall.measure(), a4, {.forcedLevel = 3, .reportHeights = true}).heightsLine);

    // One past the last level and one below the first; both fall back to the normal search.
    for (int invalid : {22, -1}) {
        FakePage fits{fitsFrom(0)};
        EXPECT_EQ(bestFit(fits.measure(), a4, {.forcedLevel = invalid}).fit, (Fit{0, 1.0})) << invalid;
    }
}

TEST(SummaryFit, HeightsHookMeasuresEveryLevelWithoutChangingTheChoice) {
    FakePage page{fitsFrom(2, 800.7)};
    const FitOutcome outcome = bestFit(page.measure(), a4, {.reportHeights = true});
    EXPECT_EQ(outcome.fit, (Fit{2, 1.0})) << "a developer flag must not change what a user gets";
    EXPECT_EQ(outcome.measurements, 22);
    ASSERT_TRUE(outcome.heightsLine);
    // Heights lose their fraction by truncation: 800.7 is printed as 800, not 801.
    EXPECT_TRUE(outcome.heightsLine->starts_with("page 842.0: 0:900 1:900 2:800 3:800")) << *outcome.heightsLine;
    EXPECT_TRUE(outcome.heightsLine->ends_with(" 21:800")) << *outcome.heightsLine;

    FakePage tall{std::vector<double>(22, 925)};
    const FitOutcome scaled = bestFit(tall.measure(), a4, {.reportHeights = true});
    EXPECT_TRUE(scaled.heightsLine->ends_with(" 21:925 scaled:0.9099999999999999")) << *scaled.heightsLine;
}

TEST(SummaryFit, PaperSizeAndHookValues) {
    EXPECT_EQ(paperSize(std::nullopt), a4);
    EXPECT_EQ(paperSize(PageSize{612, 792}), (PageSize{612, 792}));
    EXPECT_EQ(paperSize(PageSize{792, 612}), a4) << "landscape";
    EXPECT_EQ(paperSize(PageSize{100, 400}), a4) << "too narrow";

    // Only a complete integer that fits an int is accepted; -1 still parses, and bestFit is what
    // turns it down as a level.
    const std::map<std::string, std::optional<int>> hooks{
        {"3", 3}, {"+3", 3}, {"-1", -1}, {"", std::nullopt}, {"three", std::nullopt}, {"3.0", std::nullopt},
        {" 3", std::nullopt}, {"99999999999999999999", std::nullopt}};
    for (const auto& [text, value] : hooks) EXPECT_EQ(levelHook(text), value) << text;
    EXPECT_EQ(levelHook(std::nullopt), std::nullopt);

    EXPECT_EQ(shortestDecimal(842), "842.0");
    EXPECT_EQ(shortestDecimal(0.97), "0.97");
    // Three subtractions of 0.03 do not land exactly on 0.91, and the output keeps the digits that
    // show it.
    EXPECT_EQ(shortestDecimal(1.0 - 0.03 - 0.03 - 0.03), "0.9099999999999999");
}

}  // namespace
}  // namespace zeltara::visitsummary
