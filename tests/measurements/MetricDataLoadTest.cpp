/*
 * Checks what MetricData::load makes of rows that sit in a database, through to chart, table and
 * reference band. The tests fill a MeasurementLibrary, load one metric by name and read the
 * result; the last one loads from a database without a schema. Groups come newest first and may
 * hold several rows of one measurement, while chart points run oldest first, so one reading has
 * different indices in the two. Rows added after a load are seen by the next load.
 */
#include <gtest/gtest.h>

#include "Zeltara/Shared/InMemoryUserDefaults.hpp"
#include "Zeltara/Measurements/MetricData.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "tests/measurements/GroupSizes.hpp"
#include "tests/measurements/MeasurementLibrary.hpp"
#include "tests/shared/TestDates.hpp"
#include "tests/support/TempDir.hpp"

using namespace zeltara;
using zeltara::test::MeasurementLibrary;
using zeltara::test::local;

namespace {

// healthType and sample must be given the same identifier, since the display name goes to
// healthType alone.
constexpr const char* glucoseType = "HKQuantityTypeIdentifierBloodGlucose";
constexpr const char* heartRateTypeName = "HKQuantityTypeIdentifierHeartRate";

// One blood glucose history from every source: two lab reports of one day (one printed in
// mg/dL with its range), a report dated with a month only, a home log with a time, the same
// log value typed into Apple Health by hand, a meter reading, and a urine result.
class GlucoseLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib.document("d1", "March labs", "2024-03-05");
        lib.document("d2", "Clinic letter", "2024-03-05");
        lib.document("d3", "February labs", "2024-02");
        // 99 mg/dL is about 5.5 mmol/L, so the two reports of 5 March agree in valueNorm though
        // they print different numbers and units.
        lib.observation({.docID = "d1", .date = "2024-03-05", .name = "Fasting glucose", .value = 99, .unit = "mg/dL",
                         .valueNorm = 5.5, .unitNorm = "mmol/L", .valueText = "99", .refRange = "70-100",
                         .flag = "normal"});
        lib.observation({.docID = "d2", .date = "2024-03-05", .name = "Fasting glucose", .value = 5.5, .unit = "mmol/L",
                         .valueNorm = 5.5, .unitNorm = "mmol/L", .valueText = "5,5", .page = 3});
        lib.observation({.docID = "d3", .date = "2024-02", .name = "Fasting glucose", .value = 6.1, .unit = "mmol/L",
                         .valueNorm = 6.1, .unitNorm = "mmol/L", .valueText = "6.1", .refRange = "3.9-5.6"});
        lib.observation({.docID = "d1", .date = "2024-03-05", .name = "Urine glucose", .value = 0, .unit = "mmol/L"});
        // Same instant and value as the first sample below, so the pair is expected as one group;
        // the meter sample two days later stays apart.
        lib.manual("2024-03-10", "2024-03-10T07:15:00+01:00", "Glucose fasting", 5.8, "mmol/L", "Logs/2024/glucose.xlsx");
        lib.healthType(glucoseType, "Blood glucose", "sample");
        lib.sample(glucoseType, "Health", "2024-03-10T07:15:00+01:00", 5.8, "mmol/L",
                   R"({"HKBloodGlucoseMealTime":"1","HKWasUserEntered":"1"})");
        lib.sample(glucoseType, "Meter", "2024-03-12T08:00:00+01:00", 6.0, "mmol/L", R"({"HKBloodGlucoseMealTime":"1"})");
    }

    MeasurementLibrary lib;
    InMemoryUserDefaults defaults;
    // Takes defaults, so it must stay below it: members are built in order of declaration. The
    // fixed noon of 1 June 2024 keeps the periods independent of the day the test runs.
    PeriodContext context{defaults, local(2024, 6, 1, 12)};
};

using zeltara::test::sizes;

}  // namespace

TEST_F(GlucoseLibrary, LoadsTheFamilyIntoGroupedBucketedSeriesWithItsBand) {
    const MetricData data = MetricData::load(lib.db(), "Glucose");
    EXPECT_TRUE(data.isFamily);
    EXPECT_EQ(data.name, "Glucose");
    // Meter; log + its hand entry; both reports of 5 March; the February report. No urine.
    ASSERT_EQ(sizes(data.groups), (std::vector<std::size_t>{1, 2, 2, 1}));
    // Groups run from 12 March back to February. In the second one the log row comes before the
    // Apple Health row, and it is this first row that gives the group its source and time.
    EXPECT_EQ(data.groups[0][0].detail, "Meter");
    EXPECT_EQ(data.groups[1][0].source, "manual_log");
    EXPECT_EQ(data.groups[1][1].source, "apple_health");
    EXPECT_EQ(data.groups[3][0].date, "2024-02");
    EXPECT_EQ(data.unit, "mmol/L");
    EXPECT_EQ(data.unitKey, "mmol/l");
    EXPECT_TRUE(data.otherUnits.empty());

    // Four groups give two series: the manual log is shown under Documents, and the hand entry
    // merged with it adds no Apple Health point.
    const auto series = data.series(TimeRange::all, MetricData::ColorBy::source, context);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].name, "Documents");
    EXPECT_EQ(series[0].color, SeriesColor::documents);
    ASSERT_EQ(series[0].points.size(), 3u);
    // A date that is only a month is plotted on the 15th.
    EXPECT_EQ(series[0].points[0].date, local(2024, 2, 15));
    // The log says 07:15 at +01:00, so this holds only where local time is one hour ahead of UTC
    // on that day.
    EXPECT_EQ(series[0].points[2].date, local(2024, 3, 10, 7, 15));
    EXPECT_EQ(series[0].points[2].time, "07:15");
    EXPECT_EQ(series[0].points[2].source, "Manual log \u00B7 glucose.xlsx");
    EXPECT_EQ(series[0].points[2].context, "Fasting \u00B7 also in Apple Health (entered by hand)");
    EXPECT_EQ(series[1].name, "Apple Health");
    ASSERT_EQ(series[1].points.size(), 1u);
    EXPECT_EQ(series[1].points[0].source, "Apple Health \u00B7 Meter");
    EXPECT_EQ(series[1].points[0].context, "Before a meal");

    // Weekly: 5 March (Tuesday) and 10 March (Sunday) share the week of Monday 4 March.
    const ChartSeries weekly = series[0].bucketed(zelt::CalendarComponent::weekOfYear);
    // Three points become two. The lone February reading keeps its own day, while the shared
    // bucket takes the Monday its week starts on.
    ASSERT_EQ(weekly.points.size(), 2u);
    EXPECT_EQ(weekly.points[0].date, local(2024, 2, 15));
    EXPECT_EQ(weekly.points[1].date, local(2024, 3, 4));
    // (5.5 + 5.8) / 2 = 5.65. The two reports of 5 March count once, as one group; counted twice
    // they would pull the mean down to 5.6.
    EXPECT_DOUBLE_EQ(weekly.points[1].value, 5.65);
    EXPECT_EQ(weekly.points[1].low, 5.5);
    EXPECT_EQ(weekly.points[1].high, 5.8);
    EXPECT_EQ(weekly.points[1].count, 2);

    // All readings are fasting or before a meal, so the range printed in mg/dL is drawn in mmol/L.
    const MetricData::Reference reference = data.reference();
    // The newest printed range is used, so 70-100 from March goes before 3.9-5.6 from February,
    // although the older one needs no conversion.
    ASSERT_TRUE(reference.band);
    // 70 and 100 divided by about 18.02 give 3.885 and 5.549, and the exact comparison needs them
    // rounded to two decimals. The row's own pair, 5.5 for 99, would turn 100 into 5.56 instead.
    EXPECT_EQ(reference.band->low, 3.89);
    EXPECT_EQ(reference.band->high, 5.55);
    EXPECT_TRUE(reference.band->converted);
    EXPECT_EQ(reference.band->caption,
              "Reference 3.89\u20135.55 mmol/L (as printed on the 5 Mar 2024 result, converted)");
    EXPECT_EQ(reference.text, "70-100");
    EXPECT_EQ(reference.printedUnit, "mg/dL");
    EXPECT_TRUE(reference.isInterval);
    EXPECT_EQ(reference.explanation(), "");
}

TEST_F(GlucoseLibrary, ReadingsTableAndLatestValues) {
    const MetricData data = MetricData::load(lib.db(), "Glucose");
    const auto readings = data.readings(TimeRange::all, context);
    // One table row per group: six loaded rows make four readings.
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_EQ(readings[1].source, "Manual log \u00B7 glucose.xlsx \u00B7 Apple Health (Health)");
    EXPECT_EQ(readings[1].series, "Documents");
    EXPECT_EQ(readings[1].timeText, "07:15");
    EXPECT_EQ(readings[1].context, "Fasting \u00B7 also in Apple Health (entered by hand)");
    EXPECT_EQ(readings[0].series, "Apple Health");
    // Both reports stay reachable from the merged row, one link each, while the value appears
    // once, in the charted unit.
    EXPECT_EQ(readings[2].links.size(), 2u);
    EXPECT_EQ(readings[2].valueText, "5.5");
    EXPECT_EQ(readings[3].dateText, "Feb 2024");
    EXPECT_EQ(readings[3].date, local(2024, 2, 15));
    EXPECT_EQ(readings[3].refRange, "3.9-5.6");

    // Groups are counted, not rows. The 10 March group counts as fasting from the log's name,
    // although its Apple Health row carries the metadata for before a meal.
    EXPECT_EQ(data.mealCounts(), (std::map<MealTime, std::int64_t>{{MealTime::fasting, 3}, {MealTime::beforeMeal, 1}}));
    EXPECT_EQ(data.latest()->detail, "Meter");
    EXPECT_EQ(data.previous()->source, "manual_log");
    // The time is added when the reading has one; a report with a day alone gets just the date,
    // and no reading at all gives empty text.
    EXPECT_EQ(MetricData::when(data.previous()), "10 Mar 2024, 07:15");
    EXPECT_EQ(MetricData::when(data.groups[2][0]), "5 Mar 2024");
    EXPECT_EQ(MetricData::when(std::nullopt), "");
}

// Each reading's meal is worked out at load and carried through every cut of the data: a reload
// sees a new reading's meal, and cutting by meal, then by period, keeps meals with their readings.
TEST_F(GlucoseLibrary, MealsFollowTheirReadingsThroughReloadsAndCuts) {
    const MetricData before = MetricData::load(lib.db(), "Glucose");
    // A meal without readings has no entry in the map, not an entry of zero.
    EXPECT_FALSE(before.mealCounts().contains(MealTime::afterLunch));

    lib.manual("2024-03-15", "2024-03-15T13:30:00+01:00", "Glucose after lunch", 7.4, "mmol/L", "log.csv");
    const MetricData after = MetricData::load(lib.db(), "Glucose");
    EXPECT_EQ(after.mealCounts(), (std::map<MealTime, std::int64_t>{
                                      {MealTime::fasting, 3}, {MealTime::beforeMeal, 1}, {MealTime::afterLunch, 1}}));

    const MetricData fasting = after.filtered({MealTime::fasting});
    // The indices point into fasting.groups, so only() has to be called on that same object. Seen
    // from 1 June, m3 begins on 1 March and drops the February report, which leaves two readings.
    const MetricData march = fasting.only(fasting.visibleIndices(TimeRange::m3, context));
    std::vector<std::string> contexts;
    for (const Reading& reading : march.readings(TimeRange::all, context)) contexts.push_back(reading.context);
    EXPECT_EQ(contexts, (std::vector<std::string>{"Fasting \u00B7 also in Apple Health (entered by hand)",
                                                  "Fasting \u00B7 printed as 99"}));
    const auto lunch = after.filtered({MealTime::afterLunch}).readings(TimeRange::all, context);
    ASSERT_EQ(lunch.size(), 1u);
    EXPECT_EQ(lunch[0].context, "After lunch");
}

TEST_F(GlucoseLibrary, FamilyOnlyForTheExactName) {
    // In lower case the name is an ordinary metric matched exactly, so none of the fixture's
    // readings, such as Fasting glucose or Blood glucose, is pulled in.
    lib.manual("2024-03-01", std::nullopt, "glucose", 5.0, "mmol/L", "log.csv");
    const MetricData lower = MetricData::load(lib.db(), "glucose");
    EXPECT_FALSE(lower.isFamily);
    ASSERT_EQ(lower.groups.size(), 1u);
    EXPECT_EQ(lower.groups[0][0].detail, "log.csv");

    MeasurementLibrary empty;
    const MetricData none = MetricData::load(empty.db(), "Glucose");
    // isFamily follows from the requested name, not from the rows found.
    EXPECT_TRUE(none.isFamily);
    EXPECT_TRUE(none.groups.empty());
    EXPECT_EQ(none.unit, "");
}

TEST(MetricDataLoad, DailyAveragesAreReadingsOfTheirOwnNewestFirst) {
    MeasurementLibrary lib;
    lib.healthType(heartRateTypeName, "Heart rate", "sample");
    lib.sample(heartRateTypeName, "Watch", "2024-03-05T08:00:00+01:00", 70, "count/min");
    lib.sample(heartRateTypeName, "Watch", "2024-03-06T09:00:00+01:00", 80, "count/min");
    lib.daily("2024-03-05", heartRateTypeName, 72, "count/min");
    lib.daily("2024-03-06", heartRateTypeName, 78, "count/min");
    // A day without an average yields no reading, so five rows give four groups.
    lib.daily("2024-03-07", heartRateTypeName, std::nullopt, "count/min");

    const MetricData data = MetricData::load(lib.db(), "Heart rate");
    ASSERT_EQ(data.groups.size(), 4u);
    std::vector<double> values;
    for (const auto& group : data.groups) values.push_back(*group[0].value);
    // On each day the average stands before the single sample, and the two are not merged though
    // they share a day.
    EXPECT_EQ(values, (std::vector<double>{78, 80, 72, 70}));
    EXPECT_EQ(data.groups[0][0].detail, "daily average");
    EXPECT_EQ(data.groups[0][0].name, "Heart rate");
    EXPECT_EQ(MetricData::sourceLabel(data.groups[0][0].source, "daily average"),
              "Apple Health \u00B7 daily average");
}

TEST(MetricDataLoad, ChartedUnitFollowsTheNewestValuedReading) {
    MeasurementLibrary lib;
    lib.document("d", "Labs", "2024-01-01");
    for (int month = 1; month <= 5; ++month) {
        lib.observation({.docID = "d", .date = "2024-0" + std::to_string(month) + "-01", .name = "Cholesterol",
                         .value = 5.0 + month, .unit = "mmol/L"});
    }
    lib.observation({.docID = "d", .date = "2023-12-01", .name = "Cholesterol", .value = 5.0});
    // Differs from the July unit only in letter case. The key is lower case, so both count as the
    // charted unit, while the label keeps the newest spelling, mg/dl.
    lib.observation({.docID = "d", .date = "2024-06-01", .name = "Cholesterol", .value = 200, .unit = "mg/dL"});
    lib.observation({.docID = "d", .date = "2024-07-01", .name = "Cholesterol", .value = 210, .unit = "mg/dl"});
    // The newest row of all has no value, so it has no say in the unit and July decides.
    lib.observation({.docID = "d", .date = "2024-08-01", .name = "Cholesterol", .valueText = "pending"});

    const MetricData data = MetricData::load(lib.db(), "Cholesterol");
    EXPECT_EQ(data.unit, "mg/dl");
    EXPECT_EQ(data.unitKey, "mg/dl");
    // Numbers do not decide: five mmol/L readings lose to two newer ones. The row without a unit
    // gets an entry of its own.
    EXPECT_EQ(data.otherUnits, (std::vector<MetricData::UnitCount>{{"mmol/L", 5}, {"no unit", 1}}));

    MeasurementLibrary unitless;
    // A null unit and an empty one have to count as the same unit, or one of them would turn up in
    // otherUnits.
    unitless.manual("2024-01-01", std::nullopt, "Mood", 3, std::nullopt, "log.csv");
    unitless.manual("2024-01-02", std::nullopt, "Mood", 4, "", "log.csv");
    const MetricData mood = MetricData::load(unitless.db(), "Mood");
    EXPECT_EQ(mood.unit, "");
    EXPECT_EQ(mood.unitKey, "");
    EXPECT_TRUE(mood.otherUnits.empty());
    EXPECT_EQ(mood.latest()->date, "2024-01-02");
}

TEST(MetricDataLoad, AFailingStatementGivesNoReadings) {
    zelt::test::TempDir dir;
    zelt::Database bare(dir / "bare.sqlite", false);  // no schema: every statement fails
    const MetricData data = MetricData::load(bare, "Heart rate");
    EXPECT_TRUE(data.groups.empty());
    // The family name is tried too, and it must also come back empty instead of throwing.
    EXPECT_EQ(MetricData::load(bare, "Glucose").groups.size(), 0u);
}
