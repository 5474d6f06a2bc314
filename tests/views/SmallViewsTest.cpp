/*
 * Checks small view rules as plain functions, without creating a widget: line points for a small
 * graph, rows of wrapping children, runs of highlighted text, and the choice of badge colours and
 * words. Expected values are written out as exact coordinates or contents, so a changed margin,
 * spacing or rounding shows up at once. The flow tests share two helpers, one that stands in for
 * measuring children and one that reduces rows to left edges. Fixed series colours are checked at
 * the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Zeltara/Views/BadgeRules.hpp"
#include "Zeltara/Views/FlowArrangement.hpp"
#include "Zeltara/Views/SnippetHighlight.hpp"
#include "Zeltara/Views/SparklineGeometry.hpp"

using namespace zeltara;

namespace {

TEST(SparklineGeometry, ScalesIntoTheInsetBox) {
    // In a 65 by 26 box x runs from 1 to 61 and y from 23 up to 3, since y grows downwards; the
    // middle value lands halfway, at 31 and 13.
    EXPECT_EQ(sparkline::points({1, 2, 3}, 65, 26), (std::vector<ScenePoint>{{1, 23}, {31, 13}, {61, 3}}));
    // Equal values span no range to scale by, so they lie at mid height, 13.
    EXPECT_EQ(sparkline::points({5, 5, 5}, 65, 26), (std::vector<ScenePoint>{{1, 13}, {31, 13}, {61, 13}}));
    EXPECT_TRUE(sparkline::points({4}, 65, 26).empty());
    EXPECT_TRUE(sparkline::points({}, 65, 26).empty());
}

// Children of fixed sizes that wrap text: narrower than ideal means proportionally taller.
flow::Measure fixed(std::vector<flow::Size> sizes) {
    // Copying sizes into the lambda lets the measure outlive this call; i must be below the number
    // of sizes.
    return [sizes](std::size_t i, std::optional<double> width) {
        flow::Size s = sizes[i];
        if (width && *width < s.width && *width > 0) s = {*width, s.height * std::ceil(s.width / *width)};
        // Kept apart from the division above: at width 0 the child keeps its height instead of
        // growing without bound.
        if (width && *width <= 0) s = {0, s.height};
        return s;
    };
}

std::vector<std::vector<double>> lefts(const std::vector<flow::Row>& rows) {
    std::vector<std::vector<double>> out;
    for (const flow::Row& r : rows) {
        out.emplace_back();
        for (const flow::Item& item : r.items) out.back().push_back(item.x);
    }
    return out;
}

TEST(FlowArrangement, WrapsLikeWords) {
    // With gaps of 10 the three need 40 + 10 + 30 + 10 + 20 = 110.
    const auto three = fixed({{40, 10}, {30, 20}, {20, 10}});
    // Exactly filling the line keeps it; one point less wraps the last child.
    EXPECT_EQ(lefts(flow::arrange(3, three, 110, 10, 4)), (std::vector<std::vector<double>>{{0, 50, 90}}));
    const auto wrapped = flow::arrange(3, three, 109, 10, 4);
    EXPECT_EQ(lefts(wrapped), (std::vector<std::vector<double>>{{0, 50}, {0}}));
    EXPECT_EQ(wrapped[1].y, 24);  // below the taller child of the first line
    EXPECT_EQ(wrapped[0].width, 80);
    // The second line starts at 20 + 4 and is 10 high, which gives 34; the width is the 109
    // offered, not the 80 used.
    EXPECT_EQ(flow::sizeThatFits(wrapped, 109), (flow::Size{109, 34}));

    // Unlimited width: one line, as wide as it is used.
    const auto oneLine = flow::arrange(3, three, std::nullopt, 10, 4);
    EXPECT_EQ(oneLine.size(), 1u);
    EXPECT_EQ(flow::sizeThatFits(oneLine, std::nullopt), (flow::Size{110, 20}));

    // Width 0: every child narrowed to nothing, each on its own line.
    const auto zero = flow::arrange(3, three, 0, 10, 4);
    EXPECT_EQ(zero.size(), 3u);
    EXPECT_EQ(zero[0].items[0].width, 0);

    // A child wider than the line gets a line of its own at the line's width and wraps.
    const auto wide = flow::arrange(3, fixed({{20, 10}, {200, 10}, {20, 10}}), 100, 5, 0);
    EXPECT_EQ(lefts(wide), (std::vector<std::vector<double>>{{0}, {0}, {0}}));
    EXPECT_EQ(wide[1].items[0].width, 100);
    // 200 squeezed into 100 takes ceil(200 / 100) = 2 lines of 10.
    EXPECT_EQ(wide[1].height, 20);

    EXPECT_TRUE(flow::arrange(0, three, 100, 10, 4).empty());
    EXPECT_EQ(flow::sizeThatFits({}, 100), (flow::Size{100, 0}));
    EXPECT_EQ(flow::sizeThatFits({}, std::nullopt), (flow::Size{0, 0}));
}

TEST(SnippetHighlight, MarkersAreNotQuotationMarks) {
    using R = snippet::Run;
    const std::string open(snippet::openMarker), close(snippet::closeMarker);
    struct Case {
        std::string snippet;
        std::vector<R> runs;
    };
    // An opening marker without its end marks the rest, a stray closing marker is dropped and the
    // text around it joins into one run, and a line break becomes a space.
    const Case cases[] = {
        {"a " + open + "one" + close + " b " + open + "two" + close, {{"a ", false}, {"one", true}, {" b ", false}, {"two", true}}},
        // Real guillemets stay text, with a match inside them.
        {"he said \u00AB" + open + "glucose" + close + "\u00BB today", {{"he said \u00AB", false}, {"glucose", true}, {"\u00BB today", false}}},
        {"\u00ABquoted\u00BB text", {{"\u00ABquoted\u00BB text", false}}},
        {"x " + open + "to the end", {{"x ", false}, {"to the end", true}}},
        {"stray" + close + " closing", {{"stray closing", false}}},
        {"two\nlines " + open + "m" + close, {{"two lines ", false}, {"m", true}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(snippet::runs(c.snippet), c.runs);
    }
}

TEST(BadgeRules, StatusColoursAndFlagWords) {
    using zelt::IndexStatus;
    EXPECT_EQ(statusTone(IndexStatus::processed), StatusTone::green);
    EXPECT_EQ(statusTone(IndexStatus::processing), StatusTone::blue);
    EXPECT_EQ(statusTone(IndexStatus::new_), StatusTone::orange);
    EXPECT_EQ(statusTone(IndexStatus::locked), StatusTone::red);
    EXPECT_EQ(statusTone(IndexStatus::failed), StatusTone::red);
    EXPECT_EQ(statusTone(IndexStatus::duplicate), StatusTone::secondary);
    EXPECT_EQ(flagBadge(std::string("abnormal")), (FlagBadgeContent{"exclamationmark", "!", "abnormal"}));
    EXPECT_EQ(flagBadge(std::string("high"))->symbol, "arrow.up");
    // The match is exact and case counts: "High" gives no badge although "high" does.
    for (const char* other : {"High", "H", "normal", ""}) EXPECT_FALSE(flagBadge(std::string(other))) << other;
    EXPECT_FALSE(flagBadge(std::nullopt));
}

}  // namespace

#include "Zeltara/Shared/SeriesColor.hpp"

namespace {

TEST(SeriesColors, SharedPairsAndThePalette) {
    EXPECT_EQ(zeltara::SeriesColor::reference.rgb(zeltara::Appearance::light),
              zeltara::SeriesColor::reference.rgb(zeltara::Appearance::dark));
    EXPECT_EQ(zeltara::SeriesColor::flagged, zeltara::Color(0xD03B3B, 0xE66767));
    EXPECT_EQ(zeltara::SeriesColor::secondary.rgb(zeltara::Appearance::dark), 0x199E70u);
    EXPECT_EQ(zeltara::SeriesColor::palette[0], zeltara::SeriesColor::documents);
    EXPECT_EQ(zeltara::SeriesColor::palette[5], zeltara::Color(0x6250D6, 0x9085E9));
}

}  // namespace
