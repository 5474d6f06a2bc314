/*
 * Checks the functions behind the activity list without any widget: how values are written, what
 * readOverview takes from the database, which selection survives, and how types are grouped, named
 * and captioned. The reading tests fill a HealthFixture and pass a fixed "now", so the window of
 * recent days does not move with the real date. The others build catalogue rows in memory with
 * typeRow and need no database.
 */
#include <gtest/gtest.h>

#include "Zeltara/Activity/ActivityOverview.hpp"
#include "tests/health/HealthFixture.hpp"

namespace zeltara::activity {
namespace {

using test::HealthFixture;

// The date must exist, as the result of localMidnight is dereferenced unchecked. Twelve hours on
// is well inside the day, even when a clock change makes it 11:00 or 13:00.
zelt::Date noonOf(int year, int month, int day) {
    return *zelt::calendar::localMidnight(year, month, day) + std::chrono::hours(12);
}

// Steps and beats are whole; other values whole from 100 on, else to one decimal.
TEST(ActivityOverview, ValueTextsRoundByMagnitudeAndDropTheUnitsPluralOnlyWhenAsked) {
    struct Case {
        double value;
        std::string unit;
        std::string type;
        bool singular;
        std::string expected;
    };
    const std::string steps(stepCount);
    // The unit decides before the size does: 70.29 beats become 70, while 48.44 ms keep a decimal.
    // The size counts without its sign, so -150.5 is written whole, with the half rounded away
    // from zero. A decimal of zero is dropped, which turns 0.04 into "0 kg", and an empty unit
    // leaves no trailing space.
    for (const Case& c : std::vector<Case>{
             {1234.4, "count", steps, false, "1\u202F234 steps"},
             {12.34, "kg", "HKQuantityTypeIdentifierBodyMass", false, "12.3 kg"},
             {99.96, "count/min", "HKQuantityTypeIdentifierHeartRate", false, "100 bpm"},
             {70.29, "count/min", "HKQuantityTypeIdentifierHeartRate", false, "70 bpm"},
             {48.44, "ms", "HKQuantityTypeIdentifierHeartRateVariabilitySDNN", false, "48.4 ms"},
             {4.44, "hr", "SleepAsleep", false, "4.4 h"},
             {-150.5, "kg", "X", false, "-151 kg"},
             {0.04, "kg", "X", false, "0 kg"},
             {1, "count", steps, true, "1 step"},
             {1, "count", steps, false, "1 steps"},
             {7, "", "X", false, "7"},
         }) {
        EXPECT_EQ(latestValueText(c.value, c.unit, c.type, c.singular), c.expected) << c.value << " " << c.unit;
    }
}

// One type for each source of the latest value: steps from days in the window, resting heart rate
// from single readings, VO2 max from a day long before the window.
TEST(ActivityOverview, LatestValueComesFromSingleReadingsThenTheWindowThenOlderDays) {
    HealthFixture f;
    const std::string steps(stepCount);
    f.type(steps, "Steps", "cumulative", "daily", "count");
    f.type("HKQuantityTypeIdentifierRestingHeartRate", "Resting heart rate", "discrete", "sample", "count/min");
    f.type("HKQuantityTypeIdentifierVO2Max", "VO2 max", "discrete", "daily", "mL/min·kg");
    // 20 Nov 2026 is "now": the window starts 90 days earlier.
    f.day(steps, "2026-11-18", 5000, "count");
    // A value of one, to see that the overview asks for the singular: "1 step".
    f.day(steps, "2026-11-19", 1, "count");
    f.day("HKQuantityTypeIdentifierRestingHeartRate", "2026-11-10", 60, "count/min");
    f.day("HKQuantityTypeIdentifierRestingHeartRate", "2026-11-11", 62, "count/min");
    f.day("HKQuantityTypeIdentifierRestingHeartRate", "2026-11-12", 61, "count/min");
    f.sample("HKQuantityTypeIdentifierRestingHeartRate", "2026-11-09T07:00:00+01:00", 55, "count/min");
    // Competes with the daily value 61 of the same date. The single reading wins and 58.44 is
    // written as "58 bpm", while the spark line still takes the daily values.
    f.sample("HKQuantityTypeIdentifierRestingHeartRate", "2026-11-12T07:00:00+01:00", 58.44, "count/min");
    // The window reaches back to 22 August 2026, so this day gives a value and a date but no spark
    // line.
    f.day("HKQuantityTypeIdentifierVO2Max", "2025-01-04", 41.26, "mL/min·kg");
    f.db.run("INSERT INTO health_workouts (key, activity, start_at) VALUES (1, 'Running', '2026-11-01T07:00:00+01:00')", {});
    f.db.run("INSERT INTO health_imports (export_date, mode, records_seen) VALUES ('2026-11-19', 'full', 10), "
             "('2026-11-20', 'skipped', 5)", {});

    zelt::ReadFailures failures;
    const ActivityOverview overview = readOverview(f.db, noonOf(2026, 11, 20), &failures);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(overview.types.size(), 3u);
    ASSERT_TRUE(overview.lastImport);
    // The second import is newer but was skipped, so it does not count as the last one.
    EXPECT_EQ(overview.lastImport->string("export_date"), "2026-11-19");
    EXPECT_EQ(overview.workouts, 1);

    const RecentValue& stepsNow = overview.recent.at(steps);
    EXPECT_EQ(stepsNow.latest, "1 step");
    EXPECT_EQ(stepsNow.date, "2026-11-19");
    // One point for each stored day in date order; days without a row are not filled in.
    EXPECT_EQ(stepsNow.spark, (std::vector<double>{5000, 1}));

    const RecentValue& resting = overview.recent.at("HKQuantityTypeIdentifierRestingHeartRate");
    EXPECT_EQ(resting.latest, "58 bpm");
    EXPECT_EQ(resting.date, "2026-11-12");
    EXPECT_EQ(resting.spark, (std::vector<double>{60, 62, 61}));

    const RecentValue& old = overview.recent.at("HKQuantityTypeIdentifierVO2Max");
    EXPECT_EQ(old.date, "2025-01-04");
    EXPECT_TRUE(old.spark.empty());
    EXPECT_TRUE(old.latest.starts_with("41.3"));
}

// Follows one type through added and deleted readings, reading the overview anew after each
// change, so a remembered latest value would be noticed.
TEST(ActivityOverview, LatestReadingIsTheNewestWithANumberAndFollowsDeletions) {
    HealthFixture f;
    const std::string weight = "HKQuantityTypeIdentifierBodyMass";
    f.type(weight, "Weight", "discrete", "sample", "kg");
    f.type("HKQuantityTypeIdentifierHeartRate", "Heart rate", "discrete", std::nullopt, "count/min");
    f.sample(weight, "2026-11-01T07:00:00+01:00", 71.2, "kg");
    f.sample(weight, "2026-11-08T07:00:00+01:00", 70.4, "kg");
    // The newest reading has no number and must be passed over in favour of the one from 8
    // November.
    f.sample(weight, "2026-11-15T07:00:00+01:00", std::nullopt, "kg");
    // A type without single readings in the catalogue is not read from the samples.
    f.sample("HKQuantityTypeIdentifierHeartRate", "2026-11-15T07:00:00+01:00", 70, "count/min");

    const auto latest = [&] { return readOverview(f.db, noonOf(2026, 11, 20), nullptr).recent; };
    auto recent = latest();
    EXPECT_EQ(recent.at(weight).latest, "70.4 kg");
    EXPECT_EQ(recent.at(weight).date, "2026-11-08");
    EXPECT_FALSE(recent.contains("HKQuantityTypeIdentifierHeartRate"));

    // Two readings of one instant: the one stored last.
    f.sample(weight, "2026-11-08T07:00:00+01:00", 70.9, "kg");
    EXPECT_EQ(latest().at(weight).latest, "70.9 kg");

    // A re-import that drops readings shows what is left.
    f.db.run("DELETE FROM health_samples WHERE type = ? AND start_at >= '2026-11-08'", {weight});
    // Timestamps compare as text, and "2026-11-08T07:00:00+01:00" sorts after its own prefix
    // "2026-11-08". Both readings of the 8th and the empty one of the 15th are gone, which leaves
    // 1 November.
    recent = latest();
    EXPECT_EQ(recent.at(weight).latest, "71.2 kg");
    EXPECT_EQ(recent.at(weight).date, "2026-11-01");
    f.db.run("DELETE FROM health_samples", {});
    // With no readings and no daily values the type has no entry at all, not an empty one.
    EXPECT_FALSE(latest().contains(weight));
}

// An empty table and a missing one both give 0 workouts; the list of failures is what tells them
// apart. The types are still read after the failed part.
TEST(ActivityOverview, EmptyTablesGiveAnEmptyOverviewAndAMissingTableOnlyItsPart) {
    HealthFixture f;
    ActivityOverview overview = readOverview(f.db, noonOf(2026, 11, 20), nullptr);
    EXPECT_TRUE(overview.types.empty());
    EXPECT_FALSE(overview.lastImport);
    EXPECT_EQ(overview.workouts, 0);
    EXPECT_TRUE(overview.recent.empty());

    f.type(std::string(stepCount), "Steps", "cumulative", "daily", "count");
    f.db.execute("DROP TABLE health_workouts;");
    zelt::ReadFailures failures;
    overview = readOverview(f.db, noonOf(2026, 11, 20), &failures);
    EXPECT_EQ(overview.types.size(), 1u);
    EXPECT_EQ(overview.workouts, 0);
    EXPECT_EQ(failures.size(), 1u);
}

// A catalogue row as a query would return it, with the index mapping column names to positions in
// the values. The name is the type plus " name" and the last date is 1 October 2026, which the
// caption test expects back.
zelt::Row typeRow(const std::string& type) {
    auto index = std::make_shared<zelt::Row::Index>(zelt::Row::Index{{"type", 0}, {"name", 1}, {"last_date", 2}});
    return {index, {zelt::SQLValue(type), zelt::SQLValue(type + " name"), zelt::SQLValue("2026-10-01")}};
}

// A key needs both a catalogue row and a group. Body mass has the row but no group, VO2 max has no
// row here, and both fall back to step counts. With an empty catalogue nothing can be judged, so
// the selection is left alone.
TEST(ActivityOverview, SelectionSurvivesOnlyForGroupedCataloguedKeysOrWorkouts) {
    const std::vector<zelt::Row> types{typeRow("HKQuantityTypeIdentifierHeartRate"), typeRow("HKQuantityTypeIdentifierBodyMass")};
    EXPECT_EQ(settledSelection("HKQuantityTypeIdentifierHeartRate", types), "HKQuantityTypeIdentifierHeartRate");
    EXPECT_EQ(settledSelection("HKQuantityTypeIdentifierBodyMass", types), stepCount);
    EXPECT_EQ(settledSelection("HKQuantityTypeIdentifierVO2Max", types), stepCount);
    EXPECT_EQ(settledSelection("workouts", types), "workouts");
    EXPECT_EQ(settledSelection("HKQuantityTypeIdentifierBodyMass", {}), "HKQuantityTypeIdentifierBodyMass");
}

TEST(ActivityOverview, ListKeepsCataloguedKeysWhoseNamesMatchAndDropsEmptyGroups) {
    TypeInfo info = typeInfo({typeRow("HKQuantityTypeIdentifierHeartRate"), typeRow(std::string(stepCount))});
    // Position 1 is the name in typeRow's index. Real names are needed because the search goes by
    // them.
    info.at("HKQuantityTypeIdentifierHeartRate").values[1] = zelt::SQLValue(std::string("Heart rate"));
    info.at(std::string(stepCount)).values[1] = zelt::SQLValue(std::string("Steps"));

    std::vector<TypeGroup> listed = listedGroups(info, "");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].title, "Activity");
    // Workouts are listed without a catalogue row and stand between the two groups that have one.
    EXPECT_EQ(listed[1].keys, std::vector<std::string>{"workouts"});
    EXPECT_EQ(listed[2].title, "Heart & breathing");

    // The search ignores case and applies to workouts too, so one group is left.
    listed = listedGroups(info, "HEART");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].keys, std::vector<std::string>{"HKQuantityTypeIdentifierHeartRate"});
    // Group titles are not searched.
    EXPECT_TRUE(listedGroups(info, "Mobility").empty());
}

TEST(ActivityOverview, FixedKeysKeepTheirNamesAndRowsWithoutRecentDataSayUntil) {
    // The stored name would be "events name"; the fixed name has to win over it.
    TypeInfo info = typeInfo({typeRow("events")});
    EXPECT_EQ(displayName("events", info), "Heart notifications");
    EXPECT_EQ(displayName("BloodPressure", info), "Blood pressure");
    EXPECT_EQ(displayName("Unknown", info), "Unknown");
    // A catalogued type without its stored row yet has the catalogue's name.
    EXPECT_EQ(displayName(stepCount, info), "Steps");
    // Without a recent value the caption falls back to the row's last date, and to "Undated" when
    // the type has no row.
    EXPECT_EQ(rowCaption("events", nullptr, info), "until 1 Oct 2026");
    EXPECT_EQ(rowCaption("none", nullptr, info), "until Undated");
    const RecentValue recent{"8 steps", "2026-11-19", {}};
    // A recent value takes precedence over the stored last date. The key "x" has no row, so it
    // serves as its own name in the spoken text.
    EXPECT_EQ(rowCaption("x", &recent, info), "latest 19 Nov 2026");
    EXPECT_EQ(rowAccessibility("x", &recent, info), "x, latest 8 steps on 19 Nov 2026");
    EXPECT_EQ(rowAccessibility("x", nullptr, info), "x, no recent data");
}

}  // namespace
}  // namespace zeltara::activity
