/*
 * Checks the rules that turn a metric's data into what the user sees: its facts, grouping, summary
 * tiles, menus and the sentence under the chart. The helpers build catalogue rows, points and
 * series in memory, so no database is involved. Catalogue rows go through typeInfo to metricFacts,
 * whose cumulative and sample flags then steer grouping and wording; several tests skip that step
 * and set the flags by hand. Dates are fixed in 2026, so the expected texts don't depend on the
 * day of the run.
 */
#include <gtest/gtest.h>

#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"

namespace zeltara::activity {
namespace {

zelt::Row catalogueRow(const std::string& type, const std::string& name, const std::string& kind,
                       const std::string& measurement, const std::string& unit = "count") {
    // Maps column names to positions. The cells in the return statement have to keep this order,
    // or a lookup by name would read a neighbouring column.
    auto index = std::make_shared<zelt::Row::Index>(
        zelt::Row::Index{{"type", 0}, {"name", 1}, {"kind", 2}, {"measurement", 3}, {"unit", 4}});
    return {index, {zelt::SQLValue(type), zelt::SQLValue(name), zelt::SQLValue(kind), zelt::SQLValue(measurement),
                    zelt::SQLValue(unit)}};
}

ChartPoint point(zelt::Date date, double value, std::optional<std::string> time = std::nullopt) {
    // Sets just the date, value and time. Tests that need low, count or bucket put them on the
    // finished point.
    ChartPoint p;
    p.date = date;
    p.value = value;
    p.time = std::move(time);
    return p;
}

zelt::Date day(int d, int hour = 0, int minute = 0) {
    // The midnight is dereferenced unchecked, so d has to be a day that May has.
    return *zelt::calendar::localMidnight(2026, 5, d) + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

// Point i has the value i and lies i × stepDays × 24 hours after 1 January, so 101 points span 100
// days by default and 900 days with a step of nine.
ChartSeries seriesOf(std::size_t count, int stepDays = 1) {
    ChartSeries series{"S", {}, {}, "days", {}};
    const zelt::Date start = *zelt::calendar::localMidnight(2026, 1, 1);
    for (std::size_t i = 0; i < count; ++i) {
        series.points.push_back(point(start + std::chrono::hours(24 * stepDays * static_cast<int>(i)), double(i)));
    }
    return series;
}

// Members are initialised in order of declaration and context is built from defaults, so defaults
// has to stay first.
struct Period {
    InMemoryUserDefaults defaults;
    PeriodContext context{defaults, *zelt::calendar::localMidnight(2026, 11, 20) + std::chrono::hours(12)};
};

TEST(MetricRules, FactsOfBloodPressureComeFromTheSystolicRowButItIsNotCumulative) {
    // Both rows are marked cumulative, yet blood pressure has to come out as not cumulative while
    // steps keep the flag. The measurement column sets sample: true for "sample", false for
    // "daily".
    const TypeInfo info = typeInfo({catalogueRow(std::string(systolic), "Systolic", "cumulative", "sample", "mmHg"),
                                    catalogueRow(std::string(stepCount), "Steps", "cumulative", "daily")});
    const MetricFacts bp = metricFacts("BloodPressure", info);
    EXPECT_EQ(bp.members.size(), 2u);
    EXPECT_FALSE(bp.cumulative);
    EXPECT_TRUE(bp.sample);
    EXPECT_EQ(bp.title, "Blood pressure");
    EXPECT_EQ(displayUnit(bp, {}), "mmHg");
    const MetricFacts steps = metricFacts(stepCount, info);
    EXPECT_TRUE(steps.cumulative);
    EXPECT_FALSE(steps.sample);
    // A key that the catalogue lacks still gives facts, but with an empty info.
    EXPECT_FALSE(metricFacts("Unknown", info).info);
}

TEST(MetricRules, SmoothingGroupsLongCumulativeSeriesAndLeavesShortOnesAlone) {
    Period period;
    struct Case {
        std::size_t points;
        Smoothing smoothing;
        bool cumulative;
        TimeRange range;
        bool unchanged;
    };
    // The cases sit on both sides of the limits. Automatic grouping of a cumulative series starts
    // above 100 points, and the rolling average of other series above 8. A rolling average leaves
    // cumulative series alone, automatic leaves 300 discrete points alone, and raw changes nothing
    // even at 500.
    for (const Case& c : std::vector<Case>{
             {100, Smoothing::automatic, true, TimeRange::y1, true},
             {101, Smoothing::automatic, true, TimeRange::y1, false},
             {200, Smoothing::rolling, true, TimeRange::y1, true},
             {8, Smoothing::rolling, false, TimeRange::y1, true},
             {9, Smoothing::rolling, false, TimeRange::y1, false},
             {1, Smoothing::weekly, false, TimeRange::y1, true},
             {300, Smoothing::automatic, false, TimeRange::all, true},
             {500, Smoothing::raw, true, TimeRange::all, true},
         }) {
        const std::vector<ChartSeries> in{seriesOf(c.points)};
        const auto out = smooth(in, c.smoothing, c.cumulative, c.range, period.context);
        EXPECT_EQ(out == in, c.unchanged) << c.points << " " << c.smoothing.rawValue();
    }
    // 101 daily totals over a year become weekly bars, over three years monthly ones.
    const auto yearly = smooth({seriesOf(101)}, Smoothing::automatic, true, TimeRange::y1, period.context);
    EXPECT_EQ(yearly[0].points[0].bucket, zelt::CalendarComponent::weekOfYear);
    // The points are nine days apart here, so they cover about two and a half years and not just
    // 100 days.
    const auto longer = smooth({seriesOf(101, 9)}, Smoothing::automatic, true, TimeRange::y3, period.context);
    EXPECT_EQ(longer[0].points[0].bucket, zelt::CalendarComponent::month);
    // A combined domain exists once there is a second list of series to compare with; one list
    // alone gives nothing.
    EXPECT_FALSE(combinedDomain({seriesOf(3)}, {}, TimeRange::y1, period.context));
    EXPECT_TRUE(combinedDomain({seriesOf(3)}, {seriesOf(2)}, TimeRange::y1, period.context));
}

TEST(MetricRules, TilesNeedPointsAndTheRangeTileNeedsTwo) {
    MetricFacts facts;
    EXPECT_TRUE(summaryTiles({}, facts, "kg", "the last year").empty());
    ChartSeries one{"W", {}, {point(day(19), 72.34)}, "days", {}};
    // One point is enough for the latest value and the average, but a range needs two, hence two
    // tiles. 72.34 is shown with one decimal.
    auto tiles = summaryTiles({one}, facts, "kg", "the last year");
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0], (SummaryTile{"Latest", "72.3 kg", "19 May 2026", SummaryTile::Size::large}));
    EXPECT_EQ(tiles[1].caption, "the last year");

    facts.cumulative = true;
    ChartSeries two{"S", {}, {point(day(18), 1000), point(day(19), 3000)}, "days", {}};
    // The range tile uses a point's low mark where it has one, so it starts at 900 and not at
    // 1000. The average ignores the mark: (1000 + 3000) / 2 = 2000.
    two.points[0].low = 900;
    tiles = summaryTiles({two}, facts, "steps", "the last year");
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[1].title, "Average per day");
    EXPECT_EQ(tiles[1].value, "2\u202F000 steps");
    EXPECT_EQ(tiles[2].value, "900 \u2013 3\u202F000 steps");
    EXPECT_EQ(tiles[2].caption, "2 days");
}

// Heart rates are whole beats in every tile.
TEST(MetricRules, TilesOfBeatsAreWhole) {
    // With one decimal, as weights have, the latest value would read 70.3 and the average 70.1.
    // The range keeps both ends even when they round to the same number.
    ChartSeries heart{"H", {}, {point(day(18), 69.96), point(day(19), 70.29)}, "days", {}};
    const auto tiles = summaryTiles({heart}, MetricFacts{}, "bpm", "the last year");
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].value, "70 bpm");
    EXPECT_EQ(tiles[1].value, "70 bpm");
    EXPECT_EQ(tiles[2].value, "70 \u2013 70 bpm");
}

TEST(MetricRules, LatestBloodPressureIsOneReadingThatHasBothValues) {
    MetricFacts facts;
    facts.sample = true;
    // The last systolic reading has no diastolic partner; the last diastolic is of another time.
    ChartSeries sys{"Systolic", {}, {point(day(19, 7, 36), 128, "07:36"), point(day(20, 8), 140, "08:00")}, "readings", {}};
    ChartSeries dia{"Diastolic", {}, {point(day(19, 7, 36), 84, "07:36"), point(day(20, 9), 95, "09:00")}, "readings", {}};
    const auto tiles = summaryTiles({sys, dia}, facts, "mmHg", "the last year");
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].title, "Latest (systolic/diastolic)");
    EXPECT_EQ(tiles[0].value, "128/84 mmHg");
    EXPECT_EQ(tiles[0].caption, "19 May 2026, 07:36");
    // Pairing matters for the latest reading alone. Average and range take each series by itself,
    // unpaired values included: (128 + 140) / 2 = 134 and (84 + 95) / 2 = 89.5.
    EXPECT_EQ(tiles[1].value, "134/89.5 mmHg");
    EXPECT_EQ(tiles[2].value, "128\u2013140 / 84\u201395 mmHg");
    EXPECT_EQ(tiles[2].caption, "2 readings");

    // Without any pair the last systolic value stands alone.
    dia.points = {point(day(21), 90)};
    // The diastolic value of 21 May is newer but has no systolic partner, so it is left out and a
    // dash takes its place.
    EXPECT_EQ(summaryTiles({sys, dia}, facts, "mmHg", "")[0].value, "140/\u2014 mmHg");
}

TEST(MetricRules, TheSentenceUnderTheChartFollowsGroupingAndKind) {
    MetricFacts steps;
    steps.cumulative = true;
    MetricFacts sample;
    sample.sample = true;
    ChartPoint weekly = point(day(1), 10);
    weekly.count = 7;
    weekly.bucket = zelt::CalendarComponent::weekOfYear;
    // The copy keeps the count of 7; just the bucket differs, and the bucket picks "Weekly" or
    // "Monthly" in the sentence.
    ChartPoint monthly = weekly;
    monthly.bucket = zelt::CalendarComponent::month;
    const std::string cumulativeTail =
        " Steps and energy use the largest single-device total per day, so iPhone and Watch aren't double-counted.";
    const std::string hover = " Hover for exact values; click a point to find it in the table.";
    // Rolling is chosen, but cumulative metrics aren't smoothed that way, so the sentence speaks
    // of plain daily totals.
    EXPECT_EQ(bucketNote({point(day(1), 1)}, Smoothing::rolling, steps), "Daily totals." + cumulativeTail + hover);
    EXPECT_EQ(bucketNote({weekly}, Smoothing::automatic, steps),
              "Weekly averages of daily totals because there are many points \u2014 choose \u201CEvery day\u201D to "
              "see each one." + cumulativeTail + hover);
    EXPECT_EQ(bucketNote({monthly}, Smoothing::monthly, sample),
              "Monthly averages of the readings because there are many points \u2014 choose \u201CEvery reading\u201D "
              "to see each one." + hover);
    EXPECT_EQ(bucketNote({point(day(1), 1)}, Smoothing::automatic, sample),
              "Every reading is shown; a bar marks the lowest\u2013highest on days with several readings." + hover);
    // For a metric that isn't cumulative the rolling choice decides the sentence, even though the
    // point carries a weekly bucket.
    EXPECT_EQ(bucketNote({weekly}, Smoothing::rolling, MetricFacts{}), "30-day rolling average of daily values." + hover);
}

TEST(MetricRules, MenusOfferOnlyWhatTheTypeAndTheCatalogueAllow) {
    MetricFacts steps;
    steps.cumulative = true;
    // The options are looked up by position here, so their order is part of what is tested. The
    // second one is named after what a single point stands for: a day for totals, a reading for
    // samples.
    EXPECT_EQ(groupingOptions(steps).size(), 4u);
    EXPECT_EQ(groupingOptions(steps)[1].title, "Every day");
    MetricFacts sample;
    sample.sample = true;
    EXPECT_EQ(groupingOptions(sample).back().value, "30-day rolling average");
    EXPECT_EQ(groupingOptions(sample)[1].title, "Every reading");

    const TypeInfo info = typeInfo({catalogueRow("StandHours", "Stand hours", "cumulative", "daily"),
                                    catalogueRow("HKQuantityTypeIdentifierHeartRate", "Heart rate", "discrete", "sample"),
                                    catalogueRow("HKQuantityTypeIdentifierBodyMass", "Weight", "discrete", "sample")});
    const auto sections = compareSections("HKQuantityTypeIdentifierHeartRate", info);
    ASSERT_EQ(sections.size(), 2u);
    // A section without entries is still returned. Heart rate isn't offered for comparison with
    // itself, and weight, a discrete sample, is in neither section; the daily cumulative row is
    // the one left.
    EXPECT_TRUE(sections[0].keys.empty());
    EXPECT_EQ(sections[1].keys, std::vector<std::string>{"StandHours"});
    EXPECT_EQ(compareLabel(std::nullopt, info), "Compare");
    EXPECT_EQ(compareLabel("StandHours", info), "vs Stand hours");

    Analyte heart;
    heart.name = "Heart rate";
    // A lab analyte is found when its name equals the metric's catalogue name. Weight has no such
    // analyte, and an unknown key has no name to match.
    EXPECT_EQ(labsName(metricFacts("HKQuantityTypeIdentifierHeartRate", info), {heart}), "Heart rate");
    EXPECT_FALSE(labsName(metricFacts("HKQuantityTypeIdentifierBodyMass", info), {heart}));
    EXPECT_FALSE(labsName(metricFacts("Unknown", info), {heart}));
}

}  // namespace
}  // namespace zeltara::activity
