/*
 * Checks what readSeries makes of stored health rows. Each test fills a fixture database with
 * timed samples or daily rows, then reads them back as chart series together with a table of
 * readings. A request names the members, the title, whether they are samples, whether they are
 * cumulative, and the period bounds. The tests cover bounds, rounding, sources, local midnights,
 * the pairing of blood pressure and a query that fails.
 */
#include <gtest/gtest.h>

#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Health/ActivityGroups.hpp"
#include "Zeltara/Health/HealthSeries.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "tests/health/HealthFixture.hpp"

namespace zeltara::activity {
namespace {

using test::HealthFixture;

// Bounds work as text: "0000" sorts before, and "9999" after, the ISO dates used here.
const PeriodBounds allTime{"0000", "9999"};

TEST(HealthSeries, SamplesGiveTimedPointsAndReadingsWithinTheBounds) {
    HealthFixture f;
    const std::string heart = "HKQuantityTypeIdentifierHeartRate";
    f.sample(heart, "2026-05-19T07:36:00+02:00", 7.456, "count/min");
    f.sample(heart, "2026-05-19T23:59:00+02:00", 80, "count/min", std::nullopt);
    f.sample(heart, "2026-05-20", 70, "count/min");
    // A sample without a value. It yields no reading, so reading the whole time below gives three
    // readings from four rows.
    f.sample(heart, "2026-05-21T01:00:00+02:00", std::nullopt, "count/min");

    // A custom period ending on 19 May keeps every time of that day.
    SeriesResult result = readSeries(f.db, {{heart}, "Heart rate", true, false, {"2026-05-19", "2026-05-19T99"}}, nullptr);
    ASSERT_EQ(result.series.size(), 1u);
    EXPECT_EQ(result.series[0].name, "Heart rate");
    EXPECT_EQ(result.series[0].countNoun, "readings");
    // "2026-05-19T99" sorts after "2026-05-19T23:59" because 9 follows 2, and still before
    // "2026-05-20", so two readings are left.
    ASSERT_EQ(result.readings->size(), 2u);
    const Reading first = result.readings->reading(0);
    EXPECT_EQ(first.timeText, "07:36");
    EXPECT_EQ(first.iso, "2026-05-19");
    EXPECT_EQ(first.valueText, "7");  // whole beats
    EXPECT_EQ(first.unit, "bpm");
    EXPECT_EQ(first.source, "Watch");
    EXPECT_EQ(first.date, zelt::calendar::dateOf(*zelt::ISO::parseDateTime("2026-05-19T07:36:00+02:00")));
    // Without a stored source the table falls back to "Apple Health", while the chart point keeps
    // its prefix and separator with nothing after them.
    EXPECT_EQ(result.readings->reading(1).source, "Apple Health");
    EXPECT_EQ(result.series[0].points[1].source, "Apple Health \u00B7 ");
    // Several readings on a day give the day a range.
    EXPECT_FALSE(result.series[0].ranges.empty());

    result = readSeries(f.db, {{heart}, "Heart rate", true, false, allTime}, nullptr);
    ASSERT_EQ(result.readings->size(), 3u);
    // A row that stores just a date has no time to show and is placed at local midnight.
    EXPECT_EQ(result.readings->reading(2).timeText, "");
    EXPECT_EQ(result.readings->reading(2).date, *zelt::calendar::localMidnight(2026, 5, 20));
}

TEST(HealthSeries, DailyRowsRoundByMagnitudeAndCarryTheDaysRangeUnlessCumulative) {
    HealthFixture f;
    f.day("A", "2026-05-18", 123.456, "mL/min\u00B7kg", 100, 150);
    f.day("A", "2026-05-19", 7.46, "mL/min\u00B7kg", 5, 9);
    f.day("A", "2026-05-20", 9, "mL/min\u00B7kg");
    // The upper bound shuts out 20 May, so two of the three rows come back.
    SeriesResult result = readSeries(f.db, {{"A"}, "A", false, false, {"0000", "2026-05-19T99"}}, nullptr);
    ASSERT_EQ(result.readings->size(), 2u);
    // Large values lose their decimals and small ones keep one: 123.456 becomes 123 and 7.46
    // becomes 7.5.
    EXPECT_EQ(result.readings->reading(0).valueText, "123");
    EXPECT_EQ(result.readings->reading(1).valueText, "7.5");
    EXPECT_EQ(result.readings->reading(1).low, 5);
    EXPECT_EQ(result.readings->reading(1).high, 9);
    EXPECT_EQ(result.readings->reading(1).count, 3);
    EXPECT_EQ(result.series[0].countNoun, "days");
    EXPECT_EQ(result.series[0].points[0].source, "Apple Health \u00B7 daily average");

    // The same rows read as cumulative. A day's lowest and highest value mean nothing for a total,
    // so they are dropped, and the source says total where it said average.
    result = readSeries(f.db, {{"A"}, "A", false, true, allTime}, nullptr);
    EXPECT_FALSE(result.readings->reading(0).low);
    EXPECT_FALSE(result.readings->reading(0).high);
    EXPECT_EQ(result.series[0].points[0].source, "Apple Health \u00B7 daily total");

    // An empty period: one empty series per member, no readings.
    result = readSeries(f.db, {{"A", "B"}, "A", false, false, {"2030-01-01", "9999"}}, nullptr);
    EXPECT_EQ(result.series.size(), 2u);
    EXPECT_EQ(result.readings->size(), 0u);
}

TEST(HealthSeries, DailyRowsAreAtLocalMidnightAcrossClockChanges) {
    HealthFixture f;
    // Both clock changes of the winter, an odd stored day, and a gap of a few days.
    std::vector<std::string> days;
    // Day 20'380 is 19 October 2025 and the last one, 20'559, is 16 April 2026, so the autumn and
    // spring changes both fall inside.
    for (long long d = 20'380; d < 20'560; ++d) days.push_back(zelt::ISO::dayAfterEpoch(d));
    days.erase(days.begin() + 40, days.begin() + 44);
    // This day lacks its zero padding and also exists as "2026-02-07". As text it sorts after the
    // April days, so dates in reading order don't simply rise.
    days.insert(days.begin() + 60, "2026-2-7");
    for (const std::string& day : days) f.day("A", day, 1, "count");
    const SeriesResult result = readSeries(f.db, {{"A"}, "A", false, false, allTime}, nullptr);
    ASSERT_EQ(result.readings->size(), days.size());
    for (std::size_t i = 0; i < result.readings->size(); ++i) {
        const std::string day = result.readings->reading(i).iso;
        // Fmt::chartDate works out the midnight from the day's own text. Stepping 24 hours from
        // the previous day would be an hour off after a clock change.
        EXPECT_EQ(result.readings->date(i), Fmt::chartDate(day)) << day;
    }
}

TEST(HealthSeries, BloodPressurePairsEachSystolicWithTheDiastolicOfTheSameInstant) {
    HealthFixture f;
    f.sample(std::string(systolic), "2026-05-19T07:36:00+02:00", 128, "mmHg");
    f.sample(std::string(diastolic), "2026-05-19T07:36:00+02:00", 84, "mmHg");
    f.sample(std::string(systolic), "2026-05-20T07:00:00+02:00", 131, "mmHg");
    // Five minutes after its systolic value, which is too late to pair: the instants have to be
    // equal.
    f.sample(std::string(diastolic), "2026-05-20T07:05:00+02:00", 86, "mmHg");

    const SeriesResult result = readSeries(
        f.db, {{std::string(systolic), std::string(diastolic)}, "Blood pressure", true, false, allTime}, nullptr);
    ASSERT_EQ(result.series.size(), 2u);
    EXPECT_EQ(result.series[0].name, "Systolic");
    EXPECT_EQ(result.series[1].name, "Diastolic");
    // Four samples give two readings, one for each systolic value. The diastolic 86 gets no row of
    // its own, and the second reading says in its context what it lacks.
    ASSERT_EQ(result.readings->size(), 2u);
    EXPECT_EQ(result.readings->reading(0).series, "Blood pressure");
    EXPECT_EQ(result.readings->reading(0).valueText, "128/84");
    EXPECT_EQ(result.readings->reading(0).secondary, 84);
    EXPECT_EQ(result.readings->reading(0).source, "Watch");
    EXPECT_EQ(result.readings->reading(1).id, 1);
    EXPECT_EQ(result.readings->reading(1).valueText, "131");
    EXPECT_EQ(result.readings->reading(1).context, "no diastolic value");
}

TEST(HealthSeries, AFailingQueryLeavesAnEmptySeriesAndReportsIt) {
    HealthFixture f;
    // Without the table the query for daily rows has to fail.
    f.db.execute("DROP TABLE health_daily;");
    zelt::ReadFailures failures;
    const SeriesResult result = readSeries(f.db, {{"A"}, "A", false, false, allTime}, &failures);
    // The member still gets its series, so callers can rely on one series per member even after a
    // failure; the failure itself is reported through the list passed in.
    ASSERT_EQ(result.series.size(), 1u);
    EXPECT_TRUE(result.series[0].points.empty());
    EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
}  // namespace zeltara::activity
