/*
 * Exercises the merging of measurement rows into readings, where a group is a list of rows and its
 * first row represents it. Rows built by the helpers go through ResultGrouping::group, whose flag
 * decides whether the meal keeps readings apart; the checks then look at the sizes, the order and
 * the leading row of the groups. Document rows merge across reports, samples and log rows need the
 * same source and time, and a hand-entered Apple Health value may join a log reading. The last
 * test covers which names count as glucose.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/MetricFamily.hpp"
#include "Zeltara/Measurements/ResultGrouping.hpp"
#include "tests/measurements/GroupSizes.hpp"
#include "tests/measurements/TestRows.hpp"

using namespace zeltara;
using namespace zeltara::test;
using Row = zelt::MeasurementRow;

namespace {

// The time stays null unless one is given, so by default a log row has a day but no time of day.
Row logRow(std::string name, std::string date, double value, std::string at = "") {
    Row r = row({{"date", text(date)}, {"name", text(std::move(name))}, {"value", real(value)}, {"unit", text("mmol/L")},
                 {"source", text("manual_log")}, {"detail", text("Logs/glucose.xlsx")}, {"at", zelt::SQLValue()}});
    if (!at.empty()) r.at = std::move(at);
    return r;
}

// The time is appended to the day: "2024-03-05" with the default suffix gives
// "2024-03-05T08:00:00+01:00". Two calls with equal arguments therefore agree in source and time,
// which the merging of samples depends on.
Row healthRow(std::string date, double value, std::string metadata, std::string at = "T08:00:00+01:00") {
    return row({{"date", text(date)}, {"name", text("Blood glucose")}, {"value", real(value)}, {"unit", text("mmol/L")},
                {"source", text("apple_health")}, {"detail", text("Health")}, {"at", text(date + at)},
                {"metadata", text(std::move(metadata))}});
}

using zeltara::test::sizes;

// In HealthKit metadata, meal time 1 is before a meal and 2 after one. HKWasUserEntered marks a
// value typed in by hand, which a sample needs in order to join a log reading.
const std::string handAfterMeal = R"({"HKBloodGlucoseMealTime":"2","HKWasUserEntered":"1"})";
const std::string handBeforeMeal = R"({"HKBloodGlucoseMealTime":"1","HKWasUserEntered":"1"})";
const std::string handNoMeal = R"({"HKWasUserEntered":"1"})";

}  // namespace

TEST(ResultGrouping, OneValuePrintedInSeveralDocumentsIsOneReading) {
    const auto groups = ResultGrouping::group(
        {document("2024-03-05", 6.1, "%", "A"), document("2024-03-05", 6.1, "% ", "B"),
         document("2024-03-05", 6.1, "%", "C"), document("2024-03-05", 6.2, "%", "D")},
        false);
    // The trailing space in the unit of B does not split the group, while 6.2 stands alone. ASSERT
    // rather than EXPECT, because the next line indexes into the groups.
    ASSERT_EQ(sizes(groups), (std::vector<std::size_t>{3, 1}));
    EXPECT_EQ(groups[0][0].detail, "A");
}

TEST(ResultGrouping, LessPreciseDocumentDatesJoinTheFullDay) {
    // Same value: one reading under the full day, whose row represents it.
    auto groups = ResultGrouping::group({document("2024-03", 6.1, "%", "Month"), document("2024-03-05", 6.1, "%", "Day")},
                                        false);
    ASSERT_EQ(sizes(groups), (std::vector<std::size_t>{2}));
    EXPECT_EQ(groups[0][0].detail, "Day");

    // A different value stays apart.
    groups = ResultGrouping::group({document("2024-03", 6.1, "%"), document("2024-03-05", 6.2, "%")}, false);
    EXPECT_EQ(sizes(groups), (std::vector<std::size_t>{1, 1}));

    // A year, a month of it merged already, and the day: all three rows end in the day's reading.
    groups = ResultGrouping::group({document("2024-03", 6.1, "%", "Month"), document("2024", 6.1, "%", "Year"),
                                    document("2024-03-05", 6.1, "%", "Day")},
                                   false);
    // The month row came first in the input, yet the row with the full date leads the group.
    ASSERT_EQ(sizes(groups), (std::vector<std::size_t>{3}));
    EXPECT_EQ(groups[0][0].detail, "Day");
}

// The two samples at 08:00 merge and the one at 09:00 stays alone despite its equal value. The log
// row stays apart as well, since empty metadata does not mark a sample as entered by hand.
TEST(ResultGrouping, SamplesAndLogRowsMergeOnlyWithTheSameSourceAndTime) {
    const auto groups = ResultGrouping::group(
        {healthRow("2024-03-05", 5.5, "{}"), healthRow("2024-03-05", 5.5, "{}"),
         healthRow("2024-03-05", 5.5, "{}", "T09:00:00+01:00"), logRow("Glucose", "2024-03-05", 5.5)},
        false);
    EXPECT_EQ(sizes(groups), (std::vector<std::size_t>{2, 1, 1}));
}

// The fasting state is given only by the name. With the flag off, the different names do not
// matter and equal day, value and unit are enough to merge.
TEST(ResultGrouping, MealsKeepDocumentReadingsApart) {
    const std::vector<Row> rows = {document("2024-03-05", 5.5, "mmol/L", "A", "Fasting glucose"),
                                   document("2024-03-05", 5.5, "mmol/L", "B", "Glucose")};
    EXPECT_EQ(ResultGrouping::group(rows, true).size(), 2u);
    EXPECT_EQ(ResultGrouping::group(rows, false).size(), 1u);
}

TEST(ResultGrouping, HandEnteredAppleHealthValuesJoinTheirLogReading) {
    // The log row states its meal only in its name, while the sample states its own in the
    // metadata; the two have to be matched across these forms.
    const Row log = logRow("Glucose after lunch", "2024-03-05", 6.4);
    const struct {
        std::string metadata;
        bool joins;
    } cases[] = {
        {handAfterMeal, true},    // after a meal matches after lunch
        {handBeforeMeal, false},  // before a meal does not
        {handNoMeal, true},       // no meal stated joins any
        {R"({"HKBloodGlucoseMealTime":"2"})", false},  // not entered by hand
    };
    for (const auto& c : cases) {
        const auto groups = ResultGrouping::group({log, healthRow("2024-03-05", 6.4, c.metadata)}, true);
        // Stops at the first case with a wrong count, because a joined case goes on to read a
        // second row from the first group.
        ASSERT_EQ(groups.size(), c.joins ? 1u : 2u) << c.metadata;
        EXPECT_EQ(groups[0][0].source, "manual_log");
        // The sample is added behind the log row, so the log row keeps representing the reading.
        if (c.joins) {
            EXPECT_EQ(groups[0][1].source, "apple_health");
        }
    }

    // Without meals, the meal does not matter; a different value or day never joins.
    EXPECT_EQ(ResultGrouping::group({log, healthRow("2024-03-05", 6.4, handBeforeMeal)}, false).size(), 1u);
    EXPECT_EQ(ResultGrouping::group({log, healthRow("2024-03-05", 6.5, handNoMeal)}, false).size(), 2u);
    EXPECT_EQ(ResultGrouping::group({log, healthRow("2024-03-06", 6.4, handNoMeal)}, false).size(), 2u);

    // Before a meal matches fasting.
    EXPECT_EQ(ResultGrouping::group({logRow("Glucose fasting", "2024-03-05", 5.1), healthRow("2024-03-05", 5.1, handBeforeMeal)},
                                    true)
                  .size(),
              1u);
}

TEST(ResultGrouping, OneReadingTakesOneHandEntry) {
    // The Apple Health values come first (newest first by time); the log reading takes only the first.
    const auto groups = ResultGrouping::group({healthRow("2024-03-05", 6.4, handNoMeal, "T20:00:00+01:00"),
                                               healthRow("2024-03-05", 6.4, handNoMeal, "T19:00:00+01:00"),
                                               logRow("Glucose", "2024-03-05", 6.4)},
                                              false);
    // The log row takes the 20:00 sample, the first in the input, which leaves the 19:00 sample as
    // a group of its own. That lone sample comes first in the result, and the joined group follows
    // with the log row leading it.
    ASSERT_EQ(sizes(groups), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(groups[0][0].at, "2024-03-05T19:00:00+01:00");
    EXPECT_EQ(groups[1][1].at, "2024-03-05T20:00:00+01:00");
}

TEST(ResultGrouping, RowsWithoutDateOrValueStillFormReadings) {
    const Row noValue = row({{"date", text("2024-03-05")}, {"value_text", text("negative")}, {"source", text("document")}});
    const Row noDate = row({{"value", real(5)}, {"source", text("document")}});
    const auto groups = ResultGrouping::group({noValue, noDate, noValue}, false);
    // The two rows with the text "negative" merge although another row lies between them; the row
    // without a date forms its own group.
    EXPECT_EQ(sizes(groups), (std::vector<std::size_t>{2, 1}));
}

TEST(ResultGrouping, TimeOfAReading) {
    const Row withoutAt = document("2024-03-05", 5, "mmol/L");
    const Row withAt = logRow("Glucose", "2024-03-05", 5, "2024-03-05T07:00:00+01:00");
    // A row without a time is passed over, so the time comes from the second row. With no time in
    // the group the result is empty.
    EXPECT_EQ(ResultGrouping::at({withoutAt, withAt}), "2024-03-05T07:00:00+01:00");
    EXPECT_EQ(ResultGrouping::at({withoutAt}), std::nullopt);
    // A row of the manual log counts as a document here; the Apple Health sample does not.
    EXPECT_TRUE(ResultGrouping::isDocument(withAt));
    EXPECT_FALSE(ResultGrouping::isDocument(healthRow("2024-03-05", 5, "{}")));
}

// Matching ignores case and accepts further words around glucose, but urine before or after it
// excludes the name. A name outside the family, the empty one included, yields no value rather
// than a default family.
TEST(MetricFamily, GlucoseWordingsButNotUrine) {
    for (const char* member : {"Glucose", "Fasting glucose", "Blood glucose", "GLUCOSE (fasting)"}) {
        EXPECT_EQ(MetricFamily::of(member), "Glucose") << member;
    }
    for (const char* other : {"Urine glucose", "Glucose in urine", "HbA1c", ""}) {
        EXPECT_EQ(MetricFamily::of(other), std::nullopt) << other;
    }
}
