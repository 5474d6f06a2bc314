/*
 * Checks the calculations that come before a trend chart is drawn: thinning or averaging the
 * points, choosing the date and value ranges of the axes, grouping events into clusters, and
 * finding the point nearest to a date. Each test builds small series with the shared fixtures and
 * calls the functions directly, without a widget. Dates are measured against the fixture's fixed
 * "now" of 15 June 2024, noon, so the expected ranges do not move with the clock.
 */
#include <gtest/gtest.h>

#include "Zeltara/Views/AnnotationCluster.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "tests/views/ChartFixtures.hpp"

using namespace zeltara;
using test::days;
using test::local;
using test::point;

namespace {

// Averaging by week, month or rolling window begins at nine points: eight come back equal to the
// input, nine do not. Bars keep their points under the rolling and weekly choices even at 500.
// atMost is an upper limit and not an exact count, so automatic smoothing may return fewer than
// 300 points, or fewer than 120 when compact.
TEST(TrendChartPreparation, SmoothingByChoiceAndLength) {
    struct Case {
        Smoothing smoothing;
        std::size_t points;
        bool compact;
        bool bars;
        bool unchanged;
        std::size_t atMost;
    };
    const Case cases[] = {
        {Smoothing::automatic, 500, false, false, false, 300}, {Smoothing::automatic, 500, true, false, false, 120},
        {Smoothing::raw, 500, false, false, true, 500},        {Smoothing::weekly, 8, false, false, true, 8},
        {Smoothing::weekly, 9, false, false, false, 9},        {Smoothing::monthly, 8, false, false, true, 8},
        {Smoothing::monthly, 9, false, false, false, 9},       {Smoothing::rolling, 8, false, false, true, 8},
        {Smoothing::rolling, 9, false, false, false, 9},       {Smoothing::rolling, 500, false, true, true, 500},
        {Smoothing::weekly, 500, true, true, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.smoothing.rawValue()) + " " + std::to_string(c.points));
        const std::vector<ChartSeries> input{test::dailySeries(c.points)};
        const std::vector<ChartSeries> out = trend::prepared(input, c.smoothing, c.compact, c.bars);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_LE(out[0].points.size(), c.atMost);
        EXPECT_EQ(out[0] == input[0], c.unchanged);
    }
}

TEST(TrendChartDomains, DateDomainByPeriod) {
    test::Period period;
    const zelt::Date d = local(2024, 3, 10, 9);
    const std::vector<ChartSeries> one{test::seriesOf({point(d, 5)})};
    // A single point has no span of its own, so the range is padded around it: 2 days on each
    // side, or 20 when the third argument is true.
    EXPECT_EQ(trend::xDomain(one, TimeRange::all, false, period.context()), (DateDomain{days(d, -2), days(d, 2)}));
    EXPECT_EQ(trend::xDomain(one, TimeRange::all, true, period.context()), (DateDomain{days(d, -20), days(d, 20)}));

    // The fixed periods end now; a point before the period's start moves the start to it.
    const DateDomain threeMonths = trend::xDomain(one, TimeRange::m3, false, period.context());
    EXPECT_EQ(threeMonths.upper, period.now);
    // Three months before 15 June begin in the middle of March, so the reading of 10 March lies
    // before the period and becomes the lower bound.
    EXPECT_EQ(threeMonths.lower, d);
    const std::vector<ChartSeries> recent{test::seriesOf({point(local(2024, 6, 1), 5)})};
    EXPECT_EQ(trend::xDomain(recent, TimeRange::m3, false, period.context()).lower,
              *TimeRange(TimeRange::m3).start(period.context()));

    // A custom period ends at the start of the day after its last day.
    TimeRange::setCustom(period.defaults, local(2024, 2, 1), local(2024, 4, 30));
    const DateDomain custom = trend::xDomain(recent, TimeRange::custom, false, period.context());
    EXPECT_EQ(custom.lower, local(2024, 2, 1));
    EXPECT_EQ(custom.upper, local(2024, 6, 1));  // the point lies after the period
    EXPECT_EQ(trend::xDomain(one, TimeRange::custom, false, period.context()).upper, local(2024, 5, 1));

    // No points: now ± 2 days.
    EXPECT_EQ(trend::xDomain({}, TimeRange::all, false, period.context()),
              (DateDomain{days(period.now, -2), days(period.now, 2)}));
}

// A lone value still gets a range with some height: 5.4 gives 4.9 to 5.9. A reference band widens
// the range only when it is near the data: for values from 90 to 130, a band starting at 70 pulls
// the lower bound to 60, while one starting at 20 leaves the range at 85 to 135. Bars start at
// zero and take no account of the band.
TEST(TrendChartDomains, ValueDomainCases) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::string unit;
        bool bars;
        std::optional<ReferenceBand> band;
        double lower, upper;
    };
    const Case cases[] = {
        {"single zero", {0}, "", false, {}, 0, 0.1},
        {"single value", {5.4}, "", false, {}, 4.9, 5.9},
        {"percent held near 100", {99, 100}, "%", false, {}, 82.5, 102.5},
        {"bars from zero", {3, 7}, "", true, {}, 0, 8},
        {"band within reach", {90, 130}, "", false, ReferenceBand{70, 100, "70–100", false}, 60, 140},
        {"band out of reach", {90, 130}, "", false, ReferenceBand{20, 100, "20–100", false}, 85, 135},
        {"bars ignore the band", {3, 7}, "", true, ReferenceBand{20, 100, "", false}, 0, 8},
        {"negative values", {-3, 5}, "", false, {}, -4, 6},
        {"no points", {}, "", false, {}, 0, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChartPoint> points;
        for (double v : c.values) points.push_back(point(local(2024, 1, 1), v, c.unit));
        const ValueDomain domain = trend::yDomain({test::seriesOf(points)}, c.bars, c.band);
        // Bounds such as 4.9 have no exact binary form, so they are compared with a tolerance.
        EXPECT_NEAR(domain.lower, c.lower, 1e-9);
        EXPECT_NEAR(domain.upper, c.upper, 1e-9);
    }
}

TEST(TrendChartDomains, ValueDomainUsesLowAndHighOfAveragedPoints) {
    ChartPoint averaged = point(local(2024, 1, 1), 5);
    averaged.low = 2;
    averaged.high = 9;
    const ValueDomain lines = trend::yDomain({test::seriesOf({averaged})}, false, std::nullopt);
    EXPECT_LE(lines.lower, 2);
    EXPECT_GE(lines.upper, 9);
    // Bars are sized by the value alone, so their upper bound must cover 5 but stay below the high
    // of 9 that the line chart has to include.
    EXPECT_GE(trend::yDomain({test::seriesOf({averaged})}, true, std::nullopt).upper, 5);
    EXPECT_LT(trend::yDomain({test::seriesOf({averaged})}, true, std::nullopt).upper, 9);
}

// The id is repeated in the title, so the text of a cluster line shows which event it came from.
ChartAnnotation event(const std::string& id, zelt::Date date) { return {id, date, "Event " + id, "pills", {}, {}, {}}; }

TEST(TrendChartClusters, JoiningRaisingAndTheLatestEight) {
    const DateDomain year{local(2023, 6, 1), days(local(2023, 6, 1), 365)};
    // Two events on one day: one cluster, ordered by id.
    auto clusters = trend::visibleAnnotations({event("b", local(2023, 9, 1)), event("a", local(2023, 9, 1, 5))}, year);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].id(), "b+a");  // by date first: b is earlier in the day

    // 7.3 days join; 11 days apart form two clusters, the second raised (< 12.775 days).
    const zelt::Date start = local(2023, 9, 1);
    // Day 11 is only 4 days after day 7 and still starts a new cluster, so the distance is not
    // taken from the last event that joined. The clusters hold days 0 and 7, day 11, and day 22.
    clusters = trend::visibleAnnotations(
        {event("1", start), event("2", days(start, 7)), event("3", days(start, 11)), event("4", days(start, 22))}, year);
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters[0].items.size(), 2u);
    EXPECT_FALSE(trend::raised(clusters, 0, 365));
    EXPECT_TRUE(trend::raised(clusters, 1, 365));
    EXPECT_FALSE(trend::raised(clusters, 2, 365));  // its neighbour is raised

    // Outside the domain: nothing; nine clusters keep the latest eight.
    EXPECT_TRUE(trend::visibleAnnotations({event("x", local(2020, 1, 1))}, year).empty());
    std::vector<ChartAnnotation> nine;
    // Steps of 20 days are too wide to join, and the last event, 160 days after the first, is
    // still inside the year. Nine clusters therefore form, and the one dropped is the oldest, with
    // id "0".
    for (int i = 0; i < 9; ++i) nine.push_back(event(std::to_string(i), days(start, 20.0 * i)));
    clusters = trend::visibleAnnotations(nine, year);
    ASSERT_EQ(clusters.size(), 8u);
    EXPECT_EQ(clusters.front().items.front().id, "1");
    EXPECT_EQ(AnnotationCluster::line(nine[0]), "Event 0 \u00B7 1 Sep 2023");
}

TEST(TrendChartPoints, OrderedNearestAndTestPoint) {
    const zelt::Date d = local(2024, 3, 1);
    // The points of "A" are deliberately out of date order. A hover holds a series index and a
    // point index into this unsorted input, so the earliest point of "A" is {0, 1}.
    const std::vector<ChartSeries> two{test::seriesOf({point(days(d, 2), 1), point(d, 2)}, "A"),
                                       test::seriesOf({point(d, 3), point(days(d, 4), 4)}, "B")};
    EXPECT_EQ(trend::ordered(two), (std::vector<ChartHover>{{0, 1}, {1, 0}, {0, 0}, {1, 1}}));
    // The earlier series wins a tie on the same date, and so does the first of two equally near.
    EXPECT_EQ(trend::nearest(d, two), (ChartHover{0, 1}));
    EXPECT_EQ(trend::nearest(days(d, 3), two), (ChartHover{0, 0}));
    EXPECT_FALSE(trend::nearest(std::nullopt, two));
    EXPECT_FALSE(trend::nearest(d, {}));
    const DateDomain domain{d, days(d, 4)};
    // The first argument is a fraction of the domain: 0 is its first day and 1 its last, 4 days
    // later. A value of 2 points to day 8, where the nearest reading is still the one on day 4.
    EXPECT_EQ(trend::testPoint(0, two, domain), (ChartHover{0, 1}));
    EXPECT_EQ(trend::testPoint(1, two, domain), (ChartHover{1, 1}));
    EXPECT_EQ(trend::testPoint(2, two, domain), (ChartHover{1, 1}));  // beyond the domain still works
    EXPECT_FALSE(trend::testPoint(0.5, {}, domain));
}

}  // namespace
