/*
 * Checks the transformations a ChartSeries offers before it is drawn: grouping by calendar period,
 * rolling averages, thinning to a limit, splitting into runs and gaps, and marking the range of
 * each day. Points are built by at and wrapped by seriesOf, then the returned series or runs are
 * compared with hand-worked values. Times are local, because periods and days begin at local
 * midnight, and several inputs are deliberately out of order to show that results are sorted. A
 * last test covers the flag words of a single ChartPoint.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/ChartSeries.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "tests/shared/TestDates.hpp"

using namespace zeltara;
using zeltara::test::local;

namespace {

// Sets a flag and a document id on each point, so that a test can tell a summary, which must drop
// both, from a single reading passed through, which must keep them.
ChartPoint at(zelt::Date date, double value, std::optional<std::string> source = std::nullopt) {
    ChartPoint p;
    p.date = date;
    p.value = value;
    p.unit = "mmol/L";
    p.source = std::move(source);
    p.flag = "high";
    p.docID = "doc";
    return p;
}

// The name "Documents" matters beyond display: runs builds its ids from it, as in "Documents-0"
// and "Documents-gap-0".
ChartSeries seriesOf(std::vector<ChartPoint> points) {
    return ChartSeries{"Documents", SeriesColor::documents, std::move(points), "readings", {}};
}

std::vector<double> valuesOf(const ChartSeries& series) {
    std::vector<double> values;
    for (const auto& p : series.points) values.push_back(p.value);
    return values;
}

}  // namespace

// Each transformation has to accept a series without points. runs still returns one solid run,
// named after the series and empty, so a caller may read solid[0] without checking.
TEST(ChartSeries, EmptySeriesStaysEmpty) {
    const ChartSeries empty = seriesOf({});
    EXPECT_TRUE(empty.bucketed(zelt::CalendarComponent::month).points.empty());
    EXPECT_TRUE(empty.rolling(30).points.empty());
    EXPECT_TRUE(empty.thinned(10).points.empty());
    EXPECT_TRUE(empty.withDayRanges().ranges.empty());
    const auto runs = empty.runs();
    ASSERT_EQ(runs.solid.size(), 1u);
    EXPECT_EQ(runs.solid[0].id, "Documents");
    EXPECT_TRUE(runs.solid[0].points.empty());
    EXPECT_TRUE(runs.gaps.empty());
}

TEST(ChartSeries, BucketedByMonthSummarisesSeveralAndKeepsASingle) {
    const ChartPoint lone = at(local(2024, 4, 20, 9), 9);
    // The two March readings are given newest first with April between them, so the result has to
    // be grouped and sorted by period rather than by neighbouring points.
    const ChartSeries series = seriesOf({at(local(2024, 3, 20, 9), 6), lone, at(local(2024, 3, 5, 8), 4)});
    const ChartSeries monthly = series.bucketed(zelt::CalendarComponent::month);
    ASSERT_EQ(monthly.points.size(), 2u);

    // March holds 6 and 4: the value is their mean, 5, with low 4, high 6 and count 2, dated at
    // the start of the month. A summary of several readings belongs to no single document, so flag
    // and docID are cleared.
    const ChartPoint& march = monthly.points[0];
    EXPECT_EQ(march.date, local(2024, 3, 1));
    EXPECT_EQ(march.value, 5);
    EXPECT_EQ(march.low, 4);
    EXPECT_EQ(march.high, 6);
    EXPECT_EQ(march.count, 2);
    EXPECT_EQ(march.bucket, zelt::CalendarComponent::month);
    EXPECT_EQ(march.unit, "mmol/L");
    EXPECT_EQ(march.flag, std::nullopt);
    EXPECT_EQ(march.docID, std::nullopt);

    // A period with one reading keeps that reading as it was, including its time, flag and
    // document; the bucket alone is filled in.
    ChartPoint expectedLone = lone;
    expectedLone.bucket = zelt::CalendarComponent::month;
    EXPECT_EQ(monthly.points[1], expectedLone);
    EXPECT_EQ(series.points.size(), 3u);  // input unchanged
}

TEST(ChartSeries, WeeksBeginOnMondayAcrossDaylightSaving) {
    // Sunday 10 March and Monday 11 March fall in different weeks; the week of the change to
    // summer time (Sunday 31 March) begins on Monday 25 March at local midnight.
    const ChartSeries series = seriesOf({at(local(2024, 3, 10, 12), 1), at(local(2024, 3, 11, 12), 2),
                                         at(local(2024, 3, 25, 0, 30), 3), at(local(2024, 3, 31, 23), 5)});
    // The four points fall in the weeks beginning 4, 11 and 25 March. The last week holds 3 and 5,
    // hence the mean of 4.
    const ChartSeries weekly = series.bucketed(zelt::CalendarComponent::weekOfYear);
    ASSERT_EQ(weekly.points.size(), 3u);
    EXPECT_EQ(weekly.points[2].date, local(2024, 3, 25));
    EXPECT_EQ(weekly.points[2].value, 4);
    EXPECT_EQ(series.bucketed(zelt::CalendarComponent::quarter).points.front().date, local(2024, 1, 1));
}

TEST(ChartSeries, SummarySourceOnlyWhenOneDistinctSourceAndTheFirstHasIt) {
    const zelt::Date d = local(2024, 3, 5);
    // Puts all the points at the same instant, so they share one day and "first" means the first
    // in the list given.
    const auto sourceOf = [&](std::vector<std::optional<std::string>> sources) {
        std::vector<ChartPoint> points;
        for (auto& s : sources) points.push_back(at(d, 1, s));
        return seriesOf(points).bucketed(zelt::CalendarComponent::day).points.at(0).source;
    };
    EXPECT_EQ(sourceOf({"S", std::nullopt, "S"}), "S");
    EXPECT_EQ(sourceOf({std::nullopt, "S", "S"}), std::nullopt);
    EXPECT_EQ(sourceOf({"S", "T"}), std::nullopt);
}

// Each point becomes the mean of the readings in the 30 days up to and including its own time,
// oldest first. The 50 stands alone; the 10 averages with it to (50 + 10) / 2 = 30; the newest
// averages with the 10 to (30 + 10) / 2 = 20, since the 50 is one second too old.
TEST(ChartSeries, RollingWindowIncludesExactlyItsLength) {
    const zelt::Date last = local(2024, 6, 30, 12);
    const ChartSeries series = seriesOf({
        at(last, 30, "Lab"),
        at(last - std::chrono::seconds(30 * 86'400), 10),      // exactly 30 days older: inside
        at(last - std::chrono::seconds(30 * 86'400 + 1), 50),  // a second more: outside
    });
    const ChartSeries rolled = series.rolling(30);
    ASSERT_EQ(rolled.points.size(), 3u);
    EXPECT_EQ(valuesOf(rolled), (std::vector<double>{50, 30, 20}));
    EXPECT_EQ(rolled.points[2].count, 2);
    EXPECT_EQ(rolled.points[2].date, last);
    // The label is added to the point's own source. "Lab" is kept although the other reading in
    // the window has no source, and a point without one gets the label alone.
    EXPECT_EQ(rolled.points[2].source, "Lab \u00B7 30-day average");
    EXPECT_EQ(rolled.points[1].source, "30-day average");
    EXPECT_EQ(rolled.points[2].flag, std::nullopt);
    EXPECT_EQ(rolled.points[2].docID, std::nullopt);
    // An averaged point must not share the identity of the reading it is dated by.
    EXPECT_NE(rolled.points[2].id, series.points[0].id);
}

TEST(ChartSeries, ThinnedByWeekMonthOrQuarter) {
    std::vector<ChartPoint> few;
    // 250 points are under the limit of 300, so the series must come back unchanged, with the
    // range added below still in it.
    for (int i = 0; i < 250; ++i) few.push_back(at(local(2020, 1, 1) + std::chrono::hours(24 * i), i));
    ChartSeries withRanges = seriesOf(few);
    withRanges.ranges.push_back(ChartRange{});
    EXPECT_EQ(withRanges.thinned(300), withRanges);

    // 500 points over ten years: about 522 weeks, more than 120, so months (at most 121).
    std::vector<ChartPoint> many;
    // Integer arithmetic spreads the points about 7.3 days apart, so no two share a week and
    // weekly grouping would not reduce them at all.
    for (int i = 0; i < 500; ++i) many.push_back(at(local(2014, 1, 1) + std::chrono::hours(3653 * 24 * i / 500), 1));
    const ChartSeries monthly = seriesOf(many).thinned(120);
    EXPECT_LE(monthly.points.size(), 121u);
    EXPECT_GT(monthly.points.size(), 100u);
    EXPECT_EQ(monthly.points.front().bucket, zelt::CalendarComponent::month);

    // 30 monthly groups for a limit of 10 outnumber 20: quarters instead.
    std::vector<ChartPoint> monthsOfData;
    for (int m = 0; m < 30; ++m) {
        // Month numbers run up to 30 and must carry over into later years, month 13 being January
        // 2021; otherwise the ten quarters expected below would not come out.
        monthsOfData.push_back(at(*zelt::calendar::localMidnight(2020, 1 + m, 3), m));
        monthsOfData.push_back(at(*zelt::calendar::localMidnight(2020, 1 + m, 20), m));
    }
    const ChartSeries quarterly = seriesOf(monthsOfData).thinned(10);
    ASSERT_EQ(quarterly.points.size(), 10u);
    EXPECT_EQ(quarterly.points[1].date, local(2020, 4, 1));
    EXPECT_EQ(quarterly.points[1].bucket, zelt::CalendarComponent::quarter);
    // Three months with two readings each.
    EXPECT_EQ(quarterly.points[1].count, 6);
}

TEST(ChartSeries, RunsSplitAtPausesLongerThanSixtyDaysOrFiveMedians) {
    std::vector<ChartPoint> points;
    zelt::Date d = local(2024, 1, 1, 8);
    for (int i = 0; i < 5; ++i, d += std::chrono::hours(24)) points.push_back(at(d, i));
    // The loop has already moved d one day past the last point, so 89 more days make a pause of
    // 90. That is longer than 60 days and also longer than five of the usual one-day steps.
    d += std::chrono::hours(24 * 89);  // 90 days after the previous point
    for (int i = 0; i < 5; ++i, d += std::chrono::hours(24)) points.push_back(at(d, 10 + i));

    const auto runs = seriesOf(points).runs();
    ASSERT_EQ(runs.solid.size(), 2u);
    EXPECT_EQ(runs.solid[0].id, "Documents-0");
    EXPECT_EQ(runs.solid[1].id, "Documents-1");
    EXPECT_EQ(runs.solid[0].points.size(), 5u);
    // The gap is a segment of its own that joins the last point of one run, 4, to the first of the
    // next, 10, so both points appear in a solid run as well.
    ASSERT_EQ(runs.gaps.size(), 1u);
    EXPECT_EQ(runs.gaps[0].id, "Documents-gap-0");
    ASSERT_EQ(runs.gaps[0].points.size(), 2u);
    EXPECT_EQ(runs.gaps[0].points[0].value, 4);
    EXPECT_EQ(runs.gaps[0].points[1].value, 10);

    // A pause of exactly 60 days (in UTC seconds) is no gap.
    const zelt::Date start = local(2024, 6, 1, 12);
    // The points lie at day 0, day 1 and day 61, which makes the second pause exactly 60 days; the
    // limit itself does not split.
    const auto exact = seriesOf({at(start, 1), at(start + std::chrono::hours(24), 2),
                                 at(start + std::chrono::hours(24 * 61), 3)})
                           .runs();
    EXPECT_EQ(exact.solid.size(), 1u);
    EXPECT_EQ(exact.solid[0].id, "Documents-0");
    EXPECT_TRUE(exact.gaps.empty());

    // Fewer than three points: one run named after the series, sorted.
    const auto two = seriesOf({at(start + std::chrono::hours(24 * 400), 2), at(start, 1)}).runs();
    ASSERT_EQ(two.solid.size(), 1u);
    EXPECT_EQ(two.solid[0].id, "Documents");
    EXPECT_EQ(two.solid[0].points[0].value, 1);
}

TEST(ChartSeries, DayRangesForDaysWhoseReadingsDiffer) {
    const ChartSeries series = seriesOf({
        at(local(2024, 3, 5, 8), 5), at(local(2024, 3, 5, 10), 7), at(local(2024, 3, 5, 12), 6),
        at(local(2024, 3, 6, 8), 4), at(local(2024, 3, 6, 9), 4),  // equal: no range
        at(local(2024, 3, 7, 8), 3),                               // single: no range
    });
    // Ranges are added beside the points, which stay as they were. The range keeps two dates: day
    // is local midnight, and date is 10:00, halfway between the first reading at 8:00 and the last
    // at 12:00.
    const ChartSeries ranged = series.withDayRanges();
    EXPECT_EQ(ranged.points, series.points);
    ASSERT_EQ(ranged.ranges.size(), 1u);
    EXPECT_EQ(ranged.ranges[0].low, 5);
    EXPECT_EQ(ranged.ranges[0].high, 7);
    EXPECT_EQ(ranged.ranges[0].day, local(2024, 3, 5));
    EXPECT_EQ(ranged.ranges[0].date, local(2024, 3, 5, 10));
}

TEST(ChartSeries, DayRangesGroupByLocalDayWhateverTheOrderAndAcrossTheClockChange) {
    // Readings in time order mostly, but not always: a day left and come back to is one day;
    // the last minute of a day and the first of the next are two. 31 March 2024 is 23 hours
    // long where clocks change that night.
    const ChartSeries series = seriesOf({
        at(local(2024, 3, 30, 23, 59), 5), at(local(2024, 3, 31, 0, 1), 9), at(local(2024, 3, 30, 0, 0), 7),
        at(local(2024, 3, 31, 23, 30), 1), at(local(2024, 4, 1, 0, 30), 2), at(local(2024, 4, 1, 23), 2),
    });
    const ChartSeries copied = series.withDayRanges();
    // 30 March holds 5 and 7, although a reading of the 31st comes between them; 31 March holds 9
    // and 1. The readings of 1 April are both 2, so that day gets no range.
    ASSERT_EQ(copied.ranges.size(), 2u);
    EXPECT_EQ(copied.ranges[0].day, local(2024, 3, 30));
    EXPECT_EQ(copied.ranges[0].low, 5);
    EXPECT_EQ(copied.ranges[0].high, 7);
    EXPECT_EQ(copied.ranges[1].day, local(2024, 3, 31));
    EXPECT_EQ(copied.ranges[1].low, 1);
    EXPECT_EQ(copied.ranges[1].high, 9);
}

// The comparison is exact: a point without a flag is not flagged, and "High" with a capital does
// not match "high".
TEST(ChartPoint, FlaggedOnlyForTheLaboratoryWordsAsStored) {
    ChartPoint p;
    EXPECT_FALSE(p.isFlagged());
    for (const char* flag : {"high", "low", "abnormal"}) {
        p.flag = flag;
        EXPECT_TRUE(p.isFlagged());
    }
    p.flag = "High";
    EXPECT_FALSE(p.isFlagged());
}
