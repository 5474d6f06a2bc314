/*
 * Holds two ways of building a heart-rate chart against each other. One reads a point per reading
 * and passes the points through smooth and summaryTiles; the other reads compact rows and passes
 * them through smoothSamples and sampleTiles. Both read the same stored samples, and the first way
 * supplies the expected results, so a rule changed in one has to be changed in the other too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Health/HealthSeries.hpp"
#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Health/SampleChart.hpp"
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "tests/health/HealthFixture.hpp"

namespace zeltara::activity {
namespace {

using test::HealthFixture;

const std::string heart = "HKQuantityTypeIdentifierHeartRate";

// Points and bars carry random ids; the comparison is of everything else.
ChartSeries withoutIds(ChartSeries series) {
    for (ChartPoint& p : series.points) p.id = {};
    for (ChartRange& r : series.ranges) r.id = {};
    return series;
}

// Minutes count from the epoch and become the clock time as written; the offset is appended
// without shifting it. 25'000'000 minutes are 17361 days and 160 minutes, so the text starts with
// 2017-07-14T02:40.
std::string stamp(long long minutes, const std::string& offset) {
    const long long day = minutes / 1440;
    const long long rest = minutes % 1440;
    auto two = [](long long n) { return std::string(n < 10 ? "0" : "") + zelt::numbers::integer(n); };
    return zelt::ISO::dayAfterEpoch(day) + "T" + two(rest / 60) + ":" + two(rest % 60) + ":00" + offset;
}

struct Case {
    const char* name;
    int readings;
    long long stepMinutes;  // between readings
    std::function<std::string(int)> offset;
};

TEST(SampleChart, RowsGiveTheChartAndTilesThatAPointPerReadingGives) {
    const auto plusOne = [](int) { return std::string("+01:00"); };
    const Case cases[] = {
        // Several readings a day over more than one chunk of the day ranges: weekly averages.
        {"eight a day", 5000, 180, plusOne},
        // Years of readings: monthly averages.
        {"every four days", 700, 6200, plusOne},
        // Decades: quarterly averages.
        {"every five weeks", 700, 52'000, plusOne},
        // Stored offsets that put the text order out of time order.
        {"travelling", 400, 170, [](int i) { return std::string(i % 7 == 3 ? "+09:00" : "-05:00"); }},
        // Few enough to be shown one by one.
        {"a few", 40, 600, plusOne},
    };
    InMemoryUserDefaults defaults;
    const PeriodContext period{defaults, *zelt::calendar::localMidnight(2026, 11, 20)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HealthFixture f;
        // One transaction around up to 5000 inserts saves a commit for each row.
        f.db.execute("BEGIN");
        for (int i = 0; i < c.readings; ++i) {
            // Sources switch between Watch and Sensor after 45 readings, and a few readings, such
            // as number 7 and number 408, have none.
            const std::optional<std::string> source =
                i % 401 == 7 ? std::nullopt : std::optional<std::string>(i % 90 < 45 ? "Watch" : "Sensor");
            // Multiplying by 37 modulo 101 scatters the whole values from 50 to 150 without a
            // repeat for 101 readings, and the quarter steps add fractions. Reading 1 is 50 + 37 +
            // 0.25 = 87.25.
            f.sample(heart, stamp(25'000'000 + c.stepMinutes * i, c.offset(i)), 50 + (i * 37) % 101 + (i % 3) * 0.25,
                     "count/min", source);
        }
        f.db.execute("COMMIT");
        const SeriesResult full = readSeries(f.db, {{heart}, "Heart rate", true, false, {}}, nullptr);
        // The last flag asks for rows without chart points. The day ranges are still filled in,
        // which is why the series is passed on to smoothSamples below.
        const SeriesResult rows = readSeries(f.db, {{heart}, "Heart rate", true, false, {}, true}, nullptr);
        ASSERT_EQ(full.series.size(), 1u);
        ASSERT_EQ(rows.readings->size(), std::size_t(c.readings));
        EXPECT_TRUE(rows.series[0].points.empty());
        if (c.stepMinutes < 1440) {
            EXPECT_FALSE(full.series[0].ranges.empty()) << "several readings a day have bars";
        }
        EXPECT_EQ(withoutIds(rows.series[0]).ranges, withoutIds(full.series[0]).ranges);

        for (const Smoothing smoothing : {Smoothing::automatic, Smoothing::raw, Smoothing::weekly, Smoothing::monthly,
                                          Smoothing::rolling}) {
            const auto expected = smooth(full.series, smoothing, false, TimeRange::all, period);
            const auto made = smoothSamples(*rows.readings, rows.series[0], smoothing);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(withoutIds(made[0]), withoutIds(expected[0])) << smoothing.rawValue();
        }
        // The catalogue is empty, so neither way can take the unit from a catalogue row.
        const MetricFacts facts = metricFacts(heart, {});
        EXPECT_EQ(sampleUnit(facts, *rows.readings), displayUnit(facts, full.series));
        EXPECT_EQ(sampleTiles(*rows.readings, facts, "bpm", "all time"), summaryTiles(full.series, facts, "bpm", "all time"));
    }
}

}  // namespace
}  // namespace zeltara::activity
