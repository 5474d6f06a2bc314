/*
 * Checks how stored readings from documents, manual logs and Apple Health become the list of
 * analytes. A fixture writes rows of each kind through a MeasurementLibrary, Analyte::loadAll
 * reads them back, and named picks out the row under test. The expectations cover how names merge,
 * which reading counts as the latest, how its text is rounded, and which values reach the spark
 * line. Two plain tests need no fixture: one reads a database without tables, the other compares
 * rows directly with oldestFirst.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Zeltara/Measurements/Analyte.hpp"
#include "tests/measurements/MeasurementLibrary.hpp"
#include "tests/measurements/TestRows.hpp"

using namespace zeltara;
using namespace zeltara::test;

namespace {

// Samples and daily averages are stored under this identifier rather than under a display name, so
// the same string must go to healthType, sample and daily.
constexpr const char* heartRateType = "HKQuantityTypeIdentifierHeartRate";

// Returns a reference into the caller's vector, so that vector must outlive the result; passing a
// temporary list would leave the reference dangling. A missing name throws, which fails the test
// with the name in the message instead of dereferencing end().
const Analyte& named(const std::vector<Analyte>& analytes, const std::string& name) {
    const auto found = std::find_if(analytes.begin(), analytes.end(), [&](const Analyte& a) { return a.name == name; });
    if (found == analytes.end()) throw std::runtime_error("no analyte " + name);
    return *found;
}

// GoogleTest builds a new fixture for each test, so rows that one test adds on top of SetUp do not
// reach the others.
class AnalyteLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib.document("d", "Labs", "2024-03-05");
        // Flag comes before valueText here, so a reading with text but no flag has to pass
        // std::nullopt for the flag first, as the "<5" Ferritin row does.
        const auto doc = [&](std::string date, std::string name, std::optional<double> value,
                             std::optional<std::string> unit, std::optional<std::string> flag = std::nullopt,
                             std::optional<std::string> valueText = std::nullopt) {
            lib.observation({.docID = "d", .date = std::move(date), .name = std::move(name), .value = value,
                             .unit = std::move(unit), .valueText = std::move(valueText), .flag = std::move(flag)});
        };
        // Three spellings from two kinds of source make up the one Glucose row. They are inserted
        // out of date order, so the expected spark 5.1, 5.4, 6.2 shows that loadAll sorts by date.
        doc("2024-03-05", "Blood glucose", 5.4, "mmol/L");
        doc("2024-03-04", "Glucose (fasting)", 5.1, "mmol/L");
        lib.manual("2024-03-06", std::nullopt, "Glucose", 6.2, "mmol/L", "log.csv");
        // The two urine names must stay apart from Glucose and from each other, or their zeros
        // would enter the blood glucose spark.
        doc("2024-03-05", "Urine glucose", 0, "mmol/L");
        doc("2024-03-05", "Glucose in urine", 0, "mmol/L");
        doc("2024-03-05", "Potassium", 5.126, "mmol/L");
        doc("2024-03-05", "Weight", 1234.5, std::nullopt);
        doc("2024-03-05", "Sodium", 140, std::nullopt);
        // Two readings in mg/dL followed by a newer one in another unit: 1.0 and 1.1 cannot share
        // a scale with 120.
        doc("2023-01-10", "Creatinine", 1.0, "mg/dL");
        doc("2023-06-10", "Creatinine", 1.1, "mg/dL");
        doc("2024-01-10", "Creatinine", 120, "\u00B5mol/L", "high");
        lib.observation({.docID = "d", .date = std::nullopt, .name = "Ferritin", .value = 50, .unit = "ug/L"});
        doc("2024-02-01", "Ferritin", std::nullopt, "ug/L", std::nullopt, "<5");
        // Thirty values from 61 to 90, two more than the 28 points a spark holds, so that some of
        // them have to be averaged. The added "0" keeps dates such as 2024-04-09 in order when
        // they are compared as text.
        for (int day = 1; day <= 30; ++day) {
            lib.manual("2024-04-" + std::string(day < 10 ? "0" : "") + std::to_string(day), std::nullopt, "Pulse",
                       60 + day, "bpm", "log.csv");
        }
        // Heart rate: an older flagged document reading, newer samples and daily averages.
        doc("2024-01-01", "Heart rate", 90, "bpm", "high");
        // Links the identifier to the name "Heart rate", the same name the document reading above
        // uses, so that all three readings land in one row.
        lib.healthType(heartRateType, "Heart rate", "sample");
        lib.sample(heartRateType, "Watch", "2024-03-05T08:00:00+01:00", 70, "count/min");
        lib.daily("2024-03-06", heartRateType, 72, "count/min");
    }

    MeasurementLibrary lib;
};

}  // namespace

// Rows come back in alphabetical order, one for each merged name. Glucose also shows the combined
// figures: three readings counted, the newest date and text taken from the manual log, and hasDocs
// true with hasHealth false because none of its readings came from Apple Health.
TEST_F(AnalyteLibrary, OneRowPerMeasurementSortedByName) {
    const auto analytes = Analyte::loadAll(lib.db());
    std::vector<std::string> names;
    for (const Analyte& a : analytes) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Creatinine", "Ferritin", "Glucose", "Glucose in urine", "Heart rate",
                                               "Potassium", "Pulse", "Sodium", "Urine glucose", "Weight"}));

    const Analyte& glucose = named(analytes, "Glucose");
    EXPECT_EQ(glucose.count, 3);
    EXPECT_EQ(glucose.numericCount, 3);
    EXPECT_EQ(glucose.spark, (std::vector<double>{5.1, 5.4, 6.2}));
    EXPECT_EQ(glucose.last, "2024-03-06");
    EXPECT_EQ(glucose.latestText, "6.2 mmol/L");
    EXPECT_TRUE(glucose.hasDocs);
    EXPECT_FALSE(glucose.hasHealth);
    EXPECT_EQ(glucose.category, LabCategory(LabCategory::diabetes));
    EXPECT_EQ(glucose.record, std::nullopt);
    EXPECT_EQ(named(analytes, "Urine glucose").category, LabCategory(LabCategory::urine));
}

TEST_F(AnalyteLibrary, LatestTextsAndFlags) {
    const auto analytes = Analyte::loadAll(lib.db());
    // Two decimals at most are shown here, so 5.126 becomes 5.13.
    EXPECT_EQ(named(analytes, "Potassium").latestText, "5.13 mmol/L");
    // Thousands are separated by a narrow no-break space, U+202F, and a reading without a unit
    // gets no trailing space.
    EXPECT_EQ(named(analytes, "Weight").latestText, "1\u202F234.5");
    EXPECT_EQ(named(analytes, "Sodium").latestText, "140");

    // The newest numeric reading is in a new unit: only readings in that unit are charted.
    const Analyte& creatinine = named(analytes, "Creatinine");
    EXPECT_EQ(creatinine.count, 3);
    EXPECT_EQ(creatinine.numericCount, 1);
    EXPECT_EQ(creatinine.spark, (std::vector<double>{120}));
    EXPECT_EQ(creatinine.latestFlag, "high");

    // Undated readings count but are neither numeric nor latest; a text value is the latest text.
    const Analyte& ferritin = named(analytes, "Ferritin");
    // One undated 50 and one dated "<5" give a count of 2, while last and latestText both come
    // from the dated row.
    EXPECT_EQ(ferritin.count, 2);
    EXPECT_EQ(ferritin.numericCount, 0);
    EXPECT_TRUE(ferritin.spark.empty());
    EXPECT_EQ(ferritin.latestText, "<5");
    EXPECT_EQ(ferritin.last, "2024-02-01");

    // A newest reading from Apple Health carries no flag, whatever older documents say.
    const Analyte& heartRate = named(analytes, "Heart rate");
    EXPECT_EQ(heartRate.count, 3);  // the daily average joins the samples and the document
    EXPECT_EQ(heartRate.latestFlag, std::nullopt);
    EXPECT_EQ(heartRate.latestText, "72 count/min");
    EXPECT_TRUE(heartRate.hasDocs);
    EXPECT_TRUE(heartRate.hasHealth);
    EXPECT_EQ(heartRate.category, LabCategory(LabCategory::vitals));

    const Analyte& pulse = named(analytes, "Pulse");
    EXPECT_EQ(pulse.numericCount, 30);
    // The spark is capped at 28 points, so 30 readings are averaged in places. The first point is
    // still 61 by itself, while the last is the mean of the two newest readings, (89 + 90) / 2 =
    // 89.5.
    ASSERT_EQ(pulse.spark.size(), 28u);
    EXPECT_EQ(pulse.spark.front(), 61);
    EXPECT_EQ(pulse.spark.back(), 89.5);
}

// The day's average heart rate is whole beats in the list, as every heart rate is.
TEST_F(AnalyteLibrary, TheLatestTextTakesItsUnitsPrecision) {
    // One day newer than the fixture's last heart rate, so this value becomes the latest: 70.29 is
    // shown as 70, while mmol/L keeps its two decimals.
    lib.daily("2024-03-07", heartRateType, 70.29, "bpm");
    const auto analytes = Analyte::loadAll(lib.db());
    EXPECT_EQ(named(analytes, "Heart rate").latestText, "70 bpm");
    EXPECT_EQ(named(analytes, "Potassium").latestText, "5.13 mmol/L");
}

// The ECG and notification rows are the ones that carry a record value. The list is loaded once
// before any such data exists and again after the inserts, to show that the rows appear with their
// data.
TEST_F(AnalyteLibrary, AppleHealthRowsOnlyWithData) {
    const auto without = Analyte::loadAll(lib.db());
    EXPECT_TRUE(std::none_of(without.begin(), without.end(), [](const Analyte& a) { return a.record.has_value(); }));

    lib.ecg("a.csv", "2024-03-01T10:00:00+01:00", "Atrial fibrillation");
    lib.ecg("b.csv", "2024-03-09T10:00:00+01:00", "Sinus rhythm");
    // The event is stored without a value, so the "1" expected as its latest text cannot be a
    // reading; it equals the number of events.
    lib.sample("HKCategoryTypeIdentifierHighHeartRateEvent", "Watch", "2024-02-02T03:00:00+01:00", std::nullopt, "");
    const auto analytes = Analyte::loadAll(lib.db());

    const Analyte& ecg = named(analytes, "ECG recordings");
    EXPECT_EQ(ecg.count, 2);
    EXPECT_EQ(ecg.last, "2024-03-09");
    EXPECT_EQ(ecg.latestText, "Sinus rhythm");
    EXPECT_EQ(ecg.record, "ecg");
    EXPECT_EQ(ecg.category, LabCategory(LabCategory::heart));
    EXPECT_TRUE(ecg.hasHealth);

    const Analyte& events = named(analytes, "Heart notifications");
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(events.latestText, "1");
    EXPECT_EQ(events.last, "2024-02-02");
    EXPECT_EQ(events.record, "events");
}

// The database is opened without Schema::migrate, so the tables loadAll reads do not exist. The
// failure must come back as an empty list and not as an exception.
TEST(Analyte, AFailingDatabaseGivesAnEmptyList) {
    zelt::test::TempDir dir;
    // Declared after dir so that it is destroyed first, closing the database before its directory
    // object goes away.
    zelt::Database bare(dir / "bare.sqlite", false);
    EXPECT_TRUE(Analyte::loadAll(bare).empty());
}

TEST(Analyte, OldestFirstOrder) {
    using zelt::SQLValue;
    // Builds a row with just the four columns the ordering looks at; an absent value or time
    // becomes an empty SQLValue.
    const auto r = [](std::string date, std::optional<double> value, std::optional<std::string> at, std::string source) {
        return row({{"date", text(std::move(date))}, {"value", value ? real(*value) : SQLValue()},
                    {"at", at ? text(*at) : SQLValue()}, {"source", text(std::move(source))}});
    };
    // Earlier date; unvalued before valued; earlier clock, a row without one at the end of its
    // day; Apple Health before a document at the same time.
    EXPECT_TRUE(Analyte::oldestFirst(r("2024-03-04", 9, std::nullopt, "document"), r("2024-03-05", 1, std::nullopt, "document")));
    // A date known only to the month sorts before each full date in that month, as a shorter text
    // does before a longer one that starts with it.
    EXPECT_TRUE(Analyte::oldestFirst(r("2024-03", 1, std::nullopt, "document"), r("2024-03-01", 1, std::nullopt, "document")));
    // The missing value decides before the clock does. By time alone the row without a clock would
    // go to the end of the day, after 01:00.
    EXPECT_TRUE(Analyte::oldestFirst(r("2024-03-05", std::nullopt, std::nullopt, "document"), r("2024-03-05", 1, "2024-03-05T01:00", "apple_health")));
    EXPECT_TRUE(Analyte::oldestFirst(r("2024-03-05", 1, "2024-03-05T08:00", "apple_health"), r("2024-03-05", 1, std::nullopt, "document")));
    EXPECT_TRUE(Analyte::oldestFirst(r("2024-03-05", 1, "2024-03-05T08:00", "apple_health"), r("2024-03-05", 1, "2024-03-05T08:00", "document")));
    EXPECT_FALSE(Analyte::oldestFirst(r("2024-03-05", 1, "2024-03-05T08:00", "document"), r("2024-03-05", 1, "2024-03-05T08:00", "apple_health")));
    // Equal rows must compare false both ways, as std::sort requires of a strict ordering.
    EXPECT_FALSE(Analyte::oldestFirst(r("2024-03-05", 1, std::nullopt, "document"), r("2024-03-05", 1, std::nullopt, "document")));
}
