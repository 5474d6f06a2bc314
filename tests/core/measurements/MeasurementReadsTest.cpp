/*
 * Checks the measurement reads against small databases: one filled through the fixture library,
 * one by a direct insert, and one bare. Stored values come back as MeasurementRow and are compared
 * as whole rows, so a column read into the wrong field shows up. The full reads and the shorter
 * list reads are held to the same expected rows, and on the bare database every listed read must
 * throw.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ZeltCore/measurements/MeasurementReads.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using test::FixtureLibrary;

TEST(MeasurementReads, DocumentResultReadsEveryColumnOfTheView) {
    FixtureLibrary fixture;
    fixture.add(test::DocumentRow{.id = "d1", .path = "lab.pdf", .title = "Lab report", .date = "2024-03"});
    // The original pair (100 mg/dL) and the normalised pair (5.55 mmol/L) differ in both number
    // and unit, so a read that swapped them would fail: value must be 5.55 and valueOriginal 100.
    fixture.add(test::ObservationRow{.docID = "d1", .name = "Glucose", .date = "2024-03-05", .valueNum = 100,
                                     .unit = "mg/dL", .valueNorm = 5.55, .unitNorm = "mmol/L", .page = 2,
                                     .flag = "H", .refRange = "70-99"});

    // A name without observations adds no row and is no error, hence one row for two names.
    const std::vector<MeasurementRow> rows = MeasurementReads::rowsNamed(fixture.db(), {"Glucose", "Absent"});
    ASSERT_EQ(rows.size(), 1u);
    const MeasurementRow expected{.name = "Glucose", .date = "2024-03-05", .value = 5.55, .unit = "mmol/L",
                                  .source = "document", .flag = "H", .detail = "Lab report", .docID = "d1", .page = 2,
                                  .refRange = "70-99", .unitOriginal = "mg/dL", .valueOriginal = 100,
                                  .docDate = "2024-03"};
    EXPECT_EQ(rows[0], expected);

    // The list's read fills the first ten fields only.
    const std::vector<MeasurementRow> listed = MeasurementReads::listRows(fixture.db());
    ASSERT_EQ(listed.size(), 1u);
    // Starting from the full row checks both sides: the fields kept must match, and the six reset
    // below must come back unset, not merely be ignored.
    MeasurementRow shortened = expected;
    shortened.docID.reset();
    shortened.page.reset();
    shortened.refRange.reset();
    shortened.unitOriginal.reset();
    shortened.valueOriginal.reset();
    shortened.docDate.reset();
    EXPECT_EQ(listed[0], shortened);

    // An empty list of names selects nothing, not everything.
    EXPECT_TRUE(MeasurementReads::rowsNamed(fixture.db(), {}).empty());
    EXPECT_EQ(MeasurementReads::namesLikeGlucose(fixture.db()), std::vector<std::string>{"Glucose"});
    EXPECT_EQ(MeasurementReads::ecgRecordings(fixture.db()), HealthRecordSummary{});
}

TEST(MeasurementReads, DailyAveragesComeInTheShapeOfTheView) {
    FixtureLibrary fixture;
    // The insert holds no display name, source or detail: the name expected below is the one
    // passed to the read, and the other two are supplied by the read itself.
    fixture.db().execute(
        "INSERT INTO health_daily (date, type, value, unit) VALUES ('2024-03-05', 'HKQuantityTypeIdentifierHeartRate', 61.5, "
        "'count/min');");
    for (const auto& rows : {MeasurementReads::dailyRows(fixture.db(), "Heart rate", "HKQuantityTypeIdentifierHeartRate"),
                             MeasurementReads::dailyListRows(fixture.db(), "Heart rate",
                                                             "HKQuantityTypeIdentifierHeartRate")}) {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (MeasurementRow{.name = "Heart rate", .date = "2024-03-05", .value = 61.5, .unit = "count/min",
                                           .source = "apple_health_daily", .detail = "daily average"}));
    }
}

// A screen must be able to tell "no data" from "database broken": every read reports a
// failing statement instead of answering with nothing.
TEST(MeasurementReads, AFailingStatementIsReportedNotReadAsNothing) {
    test::TempDir dir;
    Database bare(dir.path() / "bare.sqlite", false);
    // Each read is wrapped in a lambda so that it runs inside EXPECT_THROW and not while this list
    // is built.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"listRows", [&] { MeasurementReads::listRows(bare); }},
        {"dailyListRows", [&] { MeasurementReads::dailyListRows(bare, "Heart rate", "t"); }},
        {"rowsNamed", [&] { MeasurementReads::rowsNamed(bare, {"Glucose"}); }},
        {"dailyRows", [&] { MeasurementReads::dailyRows(bare, "Heart rate", "t"); }},
        {"namesLikeGlucose", [&] { MeasurementReads::namesLikeGlucose(bare); }},
        {"ecgRecordings", [&] { MeasurementReads::ecgRecordings(bare); }},
        {"heartNotifications", [&] { MeasurementReads::heartNotifications(bare); }},
    };
    for (const auto& [name, read] : reads) EXPECT_THROW(read(), DatabaseError) << name;
}

}  // namespace
}  // namespace zelt
