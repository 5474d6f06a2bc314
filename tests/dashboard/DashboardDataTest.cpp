/*
 * Checks what DashboardData reads from a library's database for the dashboard: upcoming
 * appointments, health activity, counts and pinned metrics. The tests write rows into a new
 * FixtureLibrary, load with a fixed date around 20 November 2026, and compare the result with
 * exact texts and numbers. Because the date is passed in, the windows of days stay the same
 * whenever the tests run. The last test drops tables to see that one failed read leaves the others
 * intact.
 */
#include <gtest/gtest.h>

#include "Zeltara/Dashboard/DashboardData.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zeltara::dashboard {
namespace {

using zelt::test::FixtureLibrary;
using zelt::test::localTime;

void daily(FixtureLibrary& library, const std::string& date, const std::string& type, double value) {
    library.db().run("INSERT INTO health_daily(date, type, value) VALUES (?, ?, ?)", {date, type, value});
}

TEST(DashboardData, UpcomingLeavesOutDeletedDocumentsAndPastOrOtherKinds) {
    FixtureLibrary library;
    library.add({.id = "present", .path = "a.pdf", .title = "Letter"});
    library.add({.id = "gone", .path = "b.pdf", .title = "Deleted letter", .status = "missing"});
    // The rows below differ from a valid entry in one respect each: a date before 20 November, a
    // kind that is not an appointment, or a deleted document. A row that slips through therefore
    // points at the condition that failed.
    library.add({.docID = "present", .date = "2026-12-03", .kind = "follow_up_planned", .description = "Cardiology", .page = 2});
    library.add({.docID = "present", .date = "2027-01", .kind = "referral", .description = "Eye clinic"});
    library.add({.docID = "present", .date = "2026-11-01", .kind = "visit", .description = "Past visit"});
    library.add({.docID = "present", .date = "2026-12-10", .kind = "report", .description = "Not planned"});
    library.add({.docID = "gone", .date = "2026-12-05", .kind = "visit", .description = "Of a deleted document"});

    // The month-only date "2027-01" is kept as written and comes after "2026-12-03". The entry
    // without a page carries nullopt rather than a number.
    const auto entries = DashboardData::loadUpcoming(library.db(), "2026-11-20", nullptr);
    EXPECT_EQ(entries, (std::vector<UpcomingEntry>{{"2026-12-03", "Cardiology", "present", 2},
                                                   {"2027-01", "Eye clinic", "present", std::nullopt}}));
}

TEST(DashboardData, ActivityAveragesSignsAndGrouping) {
    FixtureLibrary library;
    const std::string steps = "HKQuantityTypeIdentifierStepCount";
    const std::string sleep = "SleepAsleep";
    const std::string resting = "HKQuantityTypeIdentifierRestingHeartRate";
    const std::string hrv = "HKQuantityTypeIdentifierHeartRateVariabilitySDNN";
    const std::string exercise = "HKQuantityTypeIdentifierAppleExerciseTime";
    // Now is 20 Nov 2026: the last 30 days start on 21 Oct, the 30 before on 21 Sep.
    daily(library, "2026-11-10", steps, 12'000);
    // Falls in the earlier window, so the change is 12,000 − 9,800 = 2,200. The average runs over
    // days that have a row: one day of 12,000 steps shows as 12,000, not as a thirtieth of it.
    daily(library, "2026-10-01", steps, 9'800);
    daily(library, "2026-11-10", sleep, 7.0);
    daily(library, "2026-10-01", sleep, 7.04);  // rounds to no change: "+0.0", never "−0.0"
    daily(library, "2026-11-10", resting, 57.8);
    daily(library, "2026-10-01", resting, 58.3);  // −0.5 rounds to −1 at no decimals
    // The change comes from the unrounded averages. Subtracting the rounded values, 41 − 42, would
    // give −1 instead of the expected "+0".
    daily(library, "2026-11-10", hrv, 41.4);
    daily(library, "2026-10-01", hrv, 41.6);  // −0.2 rounds to zero: "+0"
    daily(library, "2026-10-01", exercise, 30);  // only before the last 30 days: no record

    const auto records = DashboardData::load(library.db(), {}, localTime(2026, 11, 20), nullptr).activity;
    EXPECT_EQ(records, (std::vector<ActivityRecord>{
                           {"Steps / day", "12\u202F000", "+2\u202F200 vs previous 30 days", steps},
                           {"Sleep / night (h)", "7.0", "+0.0 vs previous 30 days", sleep},
                           {"Resting heart rate (bpm)", "58", "\u22121 vs previous 30 days", resting},
                           {"HRV (ms)", "41", "+0 vs previous 30 days", hrv},
                       }));

    // A type with data in the last 30 days only has no change text.
    daily(library, "2026-11-12", exercise, 40);
    // Removes the exercise row of 1 October, which leaves the earlier window with nothing to
    // compare against.
    library.db().run("DELETE FROM health_daily WHERE type = ? AND date < '2026-10-21'", {exercise});
    const auto again = DashboardData::load(library.db(), {}, localTime(2026, 11, 20), nullptr).activity;
    // Stops the test here if a record is lacking, since the next line reads by index. Exercise is
    // expected in second place although its row was written last, so insertion order does not
    // decide.
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[1], (ActivityRecord{"Exercise min / day", "40", "", exercise}));
}

TEST(DashboardData, CountsAndPinnedMetrics) {
    FixtureLibrary library;
    library.add({.id = "d", .path = "lab.pdf", .title = "Lab report", .date = "2026-05-01"});
    library.add({.docID = "d", .name = "HbA1c", .date = "2026-05-01", .valueNum = 6.1, .unit = "%", .valueNorm = 6.1, .unitNorm = "%"});
    library.add({.docID = "d", .name = "LDL cholesterol", .date = "2026-05-01", .valueNum = 3.1, .unit = "mmol/L", .valueNorm = 3.1, .unitNorm = "mmol/L"});
    library.add({.docID = "d", .page = 1, .textOriginal = "one"});
    library.add({.docID = "d", .page = 2, .textOriginal = "two"});

    // The pins are out of alphabetical order and one has no readings. The result must keep the
    // order of the pins and leave out the empty one without a gap.
    const auto data = DashboardData::load(library.db(), {"LDL cholesterol", "Nothing here", "HbA1c"},
                                          localTime(2026, 11, 20), nullptr);
    EXPECT_EQ(data.labs, 2);
    EXPECT_EQ(data.pages, 2);
    ASSERT_EQ(data.metrics.size(), 2u);
    EXPECT_EQ(data.metrics[0].name, "LDL cholesterol");
    EXPECT_EQ(data.metrics[1].name, "HbA1c");
}

TEST(DashboardData, EachFailedReadGivesNothingOnItsOwn) {
    FixtureLibrary library;
    library.add({.id = "d", .path = "a.pdf"});
    library.add({.docID = "d", .page = 1, .textOriginal = "one"});
    // The pages are stored elsewhere, so their count must still come out as 1 while the labs fall
    // back to 0 and the activity to an empty list. Each dropped table accounts for one recorded
    // failure.
    library.db().execute("DROP TABLE health_daily; DROP TABLE observations;");
    zelt::ReadFailures failures;
    const auto data = DashboardData::load(library.db(), {}, localTime(2026, 11, 20), &failures);
    EXPECT_EQ(data.labs, 0);
    EXPECT_EQ(data.pages, 1);
    EXPECT_TRUE(data.activity.empty());
    EXPECT_EQ(failures.size(), 2u);
}

}  // namespace
}  // namespace zeltara::dashboard
