/*
 * Checks how a trend chart responds and what it says: stepping through points by keyboard, the
 * marks placed in a scene, finding the point under the pointer, and the texts for tooltips and
 * screen readers. The scene tests run the whole path, from the inputs through smoothing and the
 * date range to a list of marks, and then pick out one kind of mark to inspect. Nothing is
 * painted, so positions are compared with the scene's own scale and not with pixels.
 */
#include <gtest/gtest.h>

#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/ChartKeyboard.hpp"
#include "Zeltara/Views/ChartScene.hpp"
#include "Zeltara/Views/ChartTexts.hpp"
#include "tests/views/ChartFixtures.hpp"

using namespace zeltara;
using test::days;
using test::local;
using test::point;

namespace {

// Presses a sequence of keys on a chart of `count` points, as the plot does, and returns the
// keyboard positions after each press.
std::vector<std::size_t> press(std::size_t count, std::vector<trend::StepRequest> keys,
                               std::optional<std::size_t> selectedPoint = std::nullopt) {
    // The count must be at least 1, because stepping on an empty chart gives no position and the
    // result is dereferenced below. A selected point must be an index below the count.
    const std::vector<ChartSeries> series{test::dailySeries(count)};
    const auto ordered = trend::ordered(series);
    std::optional<std::size_t> key;
    std::optional<zelt::Date> anchor;
    if (selectedPoint) anchor = series[0].points[*selectedPoint].date;
    std::vector<std::size_t> out;
    for (const trend::StepRequest& k : keys) {
        // Each result is fed back as the current position, while the anchor stays the same for the
        // whole sequence.
        key = trend::stepTarget(series, ordered, key, anchor, k);
        out.push_back(*key);
    }
    return out;
}

// A request holds either a relative step or an absolute position. End asks for the largest
// possible position and relies on being clamped to the last point, so it needs no point count.
const trend::StepRequest left{-1, {}}, right{1, {}}, home{{}, 0}, end{{}, std::numeric_limits<long long>::max()};

TEST(TrendChartKeyboard, StepsThroughTenPoints) {
    // From nothing both arrows land on the latest point; Home and End on the first and last.
    EXPECT_EQ(press(10, {right}), std::vector<std::size_t>{9});
    EXPECT_EQ(press(10, {left}), std::vector<std::size_t>{9});
    // The positions run 0, 9, 9, 8, 7: Right on the last point stays there and does not wrap to
    // the first.
    EXPECT_EQ(press(10, {home, end, right, left, left}), (std::vector<std::size_t>{0, 9, 9, 8, 7}));
    // From the selection on the fourth point, Right goes to the fifth.
    EXPECT_EQ(press(10, {right}, 3), std::vector<std::size_t>{4});
    // The start-up hook's three Left presses end on the eighth point.
    EXPECT_EQ(press(10, {left, left, left}).back(), 7u);
    // A keyboard position left over from more points clamps back into range.
    const std::vector<ChartSeries> three{test::dailySeries(3)};
    // The step is taken before the clamp: 40 becomes 39, then 2. Clamping first would give 1.
    EXPECT_EQ(trend::stepTarget(three, trend::ordered(three), 40, std::nullopt, left), 2u);
    EXPECT_FALSE(trend::stepTarget({}, {}, std::nullopt, std::nullopt, right));
    // The most negative step possible must stop at the first point and not wrap around.
    EXPECT_EQ(trend::stepTarget(three, trend::ordered(three), 1, std::nullopt,
                                {std::numeric_limits<long long>::min(), {}}),
              0u);
}

// Builds a scene 600 wide. Text is measured as 6 units for each byte, so the layout does not
// depend on the fonts installed.
ChartScene scene(const TrendChartInputs& inputs, ChartSceneState state = {}) {
    const std::vector<ChartSeries> prepared = trend::prepared(inputs.series, inputs.smoothing, inputs.compact, inputs.bars);
    test::Period period;
    const DateDomain dates = trend::domainInUse(inputs, prepared, period.context());
    return trend::buildScene(inputs, prepared, dates, state, 600, inputs.height,
                             [](std::string_view text) { return 6.0 * static_cast<double>(text.size()); });
}

template <class Mark>
std::vector<Mark> marksOf(const ChartScene& s) {
    // Marks keep their order from the scene, and the tests below depend on it when they pick a
    // mark by index.
    std::vector<Mark> out;
    for (const ChartMark& m : s.marks) {
        if (auto* mark = std::get_if<Mark>(&m)) out.push_back(*mark);
    }
    return out;
}

TEST(TrendChartScene, SymbolsOnlyForShortSeriesOrLonelyReadings) {
    TrendChartInputs inputs;
    // Raw smoothing keeps every reading, so the number of symbols can be compared with the number
    // of points.
    inputs.smoothing = Smoothing::raw;
    inputs.series = {test::dailySeries(90)};
    EXPECT_EQ(marksOf<SymbolMark>(scene(inputs)).size(), 90u);
    inputs.series = {test::dailySeries(91)};
    EXPECT_TRUE(marksOf<SymbolMark>(scene(inputs)).empty());
    EXPECT_FALSE(marksOf<LineMark>(scene(inputs)).empty());
    // One reading cut off by long pauses on both sides is a run of one point: symbols for all.
    inputs.series[0].points.push_back(point(local(2025, 1, 1), 3));
    // The 91 daily readings end on 31 March 2024, so this reading and the next each stand alone.
    // Both are added to the count: 91 + 2 = 93.
    inputs.series[0].points.push_back(point(local(2026, 1, 1), 3));
    EXPECT_EQ(marksOf<SymbolMark>(scene(inputs)).size(), 93u);
}

TEST(TrendChartScene, FlaggedDiamondsRangesGapsAndBand) {
    TrendChartInputs inputs;
    ChartSeries s = test::dailySeries(5);
    s.points[1].flag = "high";
    s.points[2].flag = "High";
    s.points[3].low = 4;
    s.points[3].high = 7;
    // Low and high are equal here, so there is no range to show; only the point before it, from 4
    // to 7, gets a rule.
    s.points[4].low = 5;
    s.points[4].high = 5;
    s.points.push_back(point(local(2025, 6, 1), 4));  // after a long pause
    inputs.series = {s};
    inputs.band = ReferenceBand{std::nullopt, 3.5, "below 3.5", false};
    const ChartScene plot = scene(inputs);

    const auto symbols = marksOf<SymbolMark>(plot);
    ASSERT_EQ(symbols.size(), 6u);
    EXPECT_EQ(symbols[1].shape, SymbolMark::Shape::diamond);
    EXPECT_EQ(symbols[1].paint.color, SeriesColor::flagged);
    EXPECT_EQ(symbols[1].size, 70);
    EXPECT_EQ(symbols[2].shape, SymbolMark::Shape::circle);  // "High" is not a flag word

    const auto rules = marksOf<RuleMark>(plot);
    ASSERT_EQ(rules.size(), 1u);  // only low < high gets a range rule
    EXPECT_NEAR(rules[0].from.y, plot.scale.y(4), 1e-9);
    EXPECT_NEAR(rules[0].to.y, plot.scale.y(7), 1e-9);

    const auto lines = marksOf<LineMark>(plot);
    // The late reading forms a run of its own, which still counts as a line. The connection across
    // the pause comes after both runs, at index 2.
    ASSERT_EQ(lines.size(), 3u);  // two solid runs and one faint gap
    EXPECT_EQ(lines[2].paint.opacity, 0.3);
    EXPECT_EQ(lines[2].width, 1);

    // A band with only a high end reaches down to the domain's lower bound.
    const auto rects = marksOf<RectMark>(plot);
    ASSERT_EQ(rects.size(), 1u);
    // Vertical positions grow downwards, so the lower bound of the values is the bottom of the
    // rectangle and 3.5 is its top.
    EXPECT_NEAR(rects[0].rect.bottom(), plot.scale.y(plot.scale.values.lower), 1e-9);
    EXPECT_NEAR(rects[0].rect.y, plot.scale.y(3.5), 1e-9);
}

TEST(TrendChartScene, BarsFadeAroundTheActiveBarAndSkipTheBand) {
    TrendChartInputs inputs;
    inputs.bars = true;
    inputs.series = {test::dailySeries(4)};
    inputs.band = ReferenceBand{1, 2, "1–2", false};
    const ChartScene plot = scene(inputs, {ChartHover{0, 2}, std::nullopt});
    const auto bars = marksOf<RectMark>(plot);
    // A band would add a fifth rectangle, so a count of four shows that it was left out.
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].paint.opacity, 0.55);
    EXPECT_EQ(bars[2].paint.opacity, 1);
    const auto rules = marksOf<RuleMark>(plot);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].paint.role, ChartPaint::Role::accent);
}

TEST(TrendChartScene, RaisedBadgesMakeRoomAtTheTop) {
    TrendChartInputs inputs;
    const zelt::Date start = local(2023, 7, 1);
    inputs.series = {test::seriesOf({point(start, 1), point(days(start, 360), 2)})};
    // A fixed range of 365 days makes the cluster distances known: events 11 days apart are too
    // far apart to join but close enough for the second to be raised.
    inputs.xDomainOverride = DateDomain{start, days(start, 365)};
    inputs.annotations = {{"a", days(start, 100), "A", "pills", {}, {}, {}}};
    // The plot's top edge is read while there is one event, before the second is added, so that
    // the 16 points of extra room can be measured against it.
    const double lone = scene(inputs).scale.plot.y;
    inputs.annotations.push_back({"b", days(start, 111), "B", "pills", {}, {}, {}});
    const ChartScene crowded = scene(inputs);
    EXPECT_EQ(crowded.scale.plot.y, lone + 16);
    const auto badges = marksOf<BadgeMark>(crowded);
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[1].number, 2);
    EXPECT_EQ(badges[0].centre.y - badges[1].centre.y, 14);  // 15 points of gap instead of 1
}

TEST(TrendChartScene, HitTestPrefersHorizontalNearnessAndTheFirstOfEquals) {
    TrendChartInputs inputs;
    const zelt::Date d = local(2024, 3, 1);
    inputs.series = {test::seriesOf({point(d, 1), point(days(d, 2), 10)}, "A"),
                     test::seriesOf({point(d, 1)}, "B")};
    const std::vector<ChartSeries> prepared = inputs.series;
    const ChartScene plot = scene(inputs);
    const ScenePoint atFirst{plot.scale.x(d), plot.scale.y(1)};
    // The first point of "A" and the only point of "B" have the same date and value, so they lie
    // on the same spot and the earlier series wins.
    EXPECT_EQ(trend::hitTest(prepared, plot.scale, false, atFirst), (ChartHover{0, 0}));
    // Far above the second point but horizontally on it.
    const ScenePoint above{plot.scale.x(days(d, 2)), plot.scale.plot.y - 500};
    // The pointer is 500 above the plot's top edge, so this hit rests on the horizontal match
    // alone.
    EXPECT_EQ(trend::hitTest(prepared, plot.scale, true, above), (ChartHover{0, 1}));
    EXPECT_FALSE(trend::hitTest({}, plot.scale, false, atFirst));
}

TEST(TrendChartTexts, SpokenTooltipAndSummary) {
    ChartPoint p = point(local(2024, 3, 12, 8, 15), 6.4);
    p.flag = "high";
    p.time = "08:15";
    p.count = 2;
    p.source = "Lab report";
    std::vector<ChartSeries> series{test::dailySeries(2)};
    // The detailed point goes in front, which moves the two generated readings to indices 1 and 2.
    series[0].points.insert(series[0].points.begin(), p);
    EXPECT_EQ(trend::spoken(series, {0, 0}, 3, 12),
              "6.4 mmol/L, flagged high in the document, 12 Mar 2024, 08:15, average of 2 readings, Lab report, 3 of 12");

    series[0].points[0].count = 3;
    series[0].points[0].low = 4.96;
    series[0].points[0].high = 6.04;
    trend::TooltipContent tip = trend::tooltipContent(series, {0, 0}, {false, false, true, true});
    // The range is rounded more coarsely than a single value, which keeps two decimals: 4.96 and
    // 6.04 are shown as 5 and 6.
    EXPECT_EQ(tip.average, "Average of 3 readings \u00B7 5\u20136");
    EXPECT_EQ(tip.flag, "high");
    EXPECT_EQ(tip.hint, "Click to find it in the table");  // no document to open
    series[0].points[0].docID = "doc";
    EXPECT_EQ(trend::tooltipContent(series, {0, 0}, {false, false, true, true}).hint,
              "Click to select \u00B7 double-click to open the page");
    // The second option switches the hint from mouse to keyboard wording; the first, when set
    // below, removes the hint altogether.
    EXPECT_EQ(trend::tooltipContent(series, {0, 0}, {false, true, true, true}).hint,
              "\u2190 \u2192 to step \u00B7 Return opens the page \u00B7 Esc to end");
    EXPECT_FALSE(trend::tooltipContent(series, {0, 0}, {true, false, true, true}).hint);

    series[0].points[0].flag = "High";
    // Without a low end there is no range to state, so the average text drops it even though the
    // high end is still set.
    series[0].points[0].low.reset();
    tip = trend::tooltipContent(series, {0, 0}, {});
    EXPECT_FALSE(tip.flag);
    EXPECT_EQ(tip.average, "Average of 3 readings");
    // This reading has no source, so the series name is spoken in that place.
    EXPECT_EQ(trend::spoken(series, {0, 1}), "1 mmol/L, 1 Jan 2024, Glucose");

    test::Period period;
    // The latest value is chosen by date and not by position: the reading of 12 March is first in
    // the list but newer than the two from January.
    EXPECT_EQ(trend::accessibilitySummary(series, TimeRange::y1, period.context()),
              "Chart of 3 values, last year. Latest 6.4 mmol/L on 12 Mar 2024.");
    EXPECT_EQ(trend::accessibilitySummary({}, TimeRange::y1, period.context()), "Chart, no data");
    EXPECT_EQ(trend::emptyMessage(TimeRange::all, period.context()), "No numeric results to chart.");
    EXPECT_EQ(trend::emptyMessage(TimeRange::m3, period.context()), "No results in the past 3 months.");
}

// Steps and beats are whole in what the chart says and shows; other units keep two decimals.
TEST(TrendChartTexts, ValuesTakeTheirUnitsPrecision) {
    std::vector<ChartSeries> steps{
        test::seriesOf({point(local(2024, 3, 4), 8120, "steps"), point(local(2024, 3, 11), 7968.25, "steps")})};
    steps[0].points[1].bucket = zelt::CalendarComponent::weekOfYear;
    test::Period period;
    EXPECT_EQ(trend::accessibilitySummary(steps, TimeRange::y1, period.context()),
              "Chart of 2 values, last year. Latest 7\u202F968 steps on 11 Mar 2024.");
    // 7968.25 loses its fraction because steps are whole, and the thousands are separated by a
    // narrow no-break space.
    EXPECT_EQ(trend::tooltipContent(steps, {0, 1}, {}).value, "7\u202F968");
    const std::string spoken = trend::spoken(steps, {0, 1});
    EXPECT_TRUE(spoken.starts_with("7\u202F968 steps, Week of 11 Mar 2024")) << spoken;

    std::vector<ChartSeries> glucose{test::seriesOf({point(local(2024, 3, 4), 5.126, "mmol/L")})};
    EXPECT_EQ(trend::tooltipContent(glucose, {0, 0}, {}).value, "5.13");
    EXPECT_EQ(trend::accessibilitySummary(glucose, TimeRange::y1, period.context()),
              "Chart of 1 value, last year. Latest 5.13 mmol/L on 4 Mar 2024.");
}

TEST(TrendChartTexts, DatesByBucketAndTooltipSide) {
    ChartPoint p = point(local(2024, 3, 5), 1);
    EXPECT_EQ(trend::dateText(p), "5 Mar 2024");
    p.bucket = zelt::CalendarComponent::month;
    EXPECT_EQ(trend::dateText(p), "March 2024");
    p.bucket = zelt::CalendarComponent::quarter;
    // The quarter is named after the point's own month, March, and not after the first month of
    // the calendar quarter.
    EXPECT_EQ(trend::dateText(p), "Quarter from Mar 2024");
    p.bucket = zelt::CalendarComponent::weekOfYear;
    EXPECT_EQ(trend::dateText(p), "Week of 5 Mar 2024");

    // The tooltip is placed 10 to the right of the point: 100 + 10 = 110. For the point at 300 it
    // would reach 460, past the width of 400, so it moves to the left side: 300 - 10 - 150 = 140.
    EXPECT_EQ(trend::tooltipLeft(100, 400, 150), 110);
    EXPECT_EQ(trend::tooltipLeft(300, 400, 150), 140);

    std::vector<ChartSeries> series{test::seriesOf({point(local(2024, 1, 1), 1, "%"), point(local(2024, 2, 1), 1, "")})};
    // The percent sign of the first point does not become the caption; a caption appears only once
    // the second point has a unit of its own.
    EXPECT_FALSE(trend::unitCaption(series));
    series[0].points[1].unit = "g/L";
    EXPECT_EQ(trend::unitCaption(series), "g/L");
}

}  // namespace
