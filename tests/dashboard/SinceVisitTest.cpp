/*
 * Checks how the lines of the since-visit card are worked out, from the pure rules up to a real
 * database. One visit is picked from a list, values up to its day are compared with newer ones,
 * and the finished lines are held per visit until a view asks for them. The date 2026-11-20 is
 * passed in as the present, so the 30-day limits do not depend on the day the tests run. The last
 * test runs the same rules through SQL on a small library.
 */
#include <gtest/gtest.h>

#include "Zeltara/Dashboard/SinceVisitState.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zeltara::dashboard {
namespace {

using zelt::test::FixtureLibrary;
using zelt::test::localTime;

// `about` fills two fields of the row, so these tests cannot tell which of the two the key, the
// label or the check-up wording is read from.
VisitRow visitOn(std::string date, std::string about = "Consultation", std::int64_t labs = 0) {
    return {std::move(date), about, "doc", about, labs};
}

// The rule the cases pin down: among visits at least 30 days old, the newest with labs or a
// check-up wording wins; failing that, the newest of them; failing that, the newest visit of all.
// A listed choice overrides this.
TEST(SinceVisit, AutomaticChoiceOfTheVisit) {
    const zelt::Date now = localTime(2026, 11, 20);  // 30 days before: 2026-10-21
    struct Case {
        std::vector<VisitRow> visits;
        std::optional<std::string> chosen;
        std::optional<std::string> expected;
    };
    // Rows are listed newest first. Counted from 2026-11-20, 2026-11-10 is 10 days old, 2026-10-11
    // is 40 and 2026-09-21 is 60, so the five labs of the first visit do not help it. A chosen
    // visit is named by its key, date and title joined by a bar.
    const std::vector<Case> cases{
        // Only the older visit is old enough, labs or not.
        {{visitOn("2026-11-10", "GP", 5), visitOn("2026-10-11")}, std::nullopt, "2026-10-11"},
        // The older one reads like a check-up; the newer one neither has labs nor does.
        {{visitOn("2026-10-11"), visitOn("2026-09-21", "Annual Check-up")}, std::nullopt, "2026-09-21"},
        {{visitOn("2026-10-11"), visitOn("2026-09-21", "Dentist")}, std::nullopt, "2026-10-11"},
        {{visitOn("2026-10-11"), visitOn("2026-09-21", "Dentist", 3)}, std::nullopt, "2026-09-21"},
        // Exactly 30 days old counts.
        {{visitOn("2026-10-21")}, std::nullopt, "2026-10-21"},
        // Only recent visits: the newest.
        {{visitOn("2026-11-15"), visitOn("2026-11-01")}, std::nullopt, "2026-11-15"},
        {{}, std::nullopt, std::nullopt},
        // The menu's choice while listed; the automatic choice while it is away.
        {{visitOn("2026-10-11"), visitOn("2026-09-21", "Annual check-up")}, "2026-10-11|Consultation", "2026-10-11"},
        {{visitOn("2026-10-11")}, "2025-01-01|Gone", "2026-10-11"},
    };
    for (const Case& c : cases) {
        const auto visit = chooseVisit(c.visits, c.chosen, now);
        // No visit is turned into an empty date, so one comparison covers both outcomes.
        EXPECT_EQ(visit ? visit->date : std::nullopt, c.expected);
    }
    EXPECT_EQ(visitOn("2026-03-05", "GP").label(), "5 Mar 2026 \u2014 GP");
}

// Readings come newest first. The first one has to be later than the visit day; it is compared
// with the first one in the same unit dated on or before that day.
TEST(SinceVisit, ResultLinesKeepTheUnitAndTheVisitDay) {
    const std::string day = "2026-05-01";
    using R = ResultReading;
    struct Case {
        std::vector<R> readings;
        std::optional<Change> expected;
    };
    const std::vector<Case> cases{
        {{R{"2026-09-01", 5.8, "%"}, R{day, 6.1, "%"}}, Change{"HbA1c", "6.1", "5.8 %", "\u22120.3", "HbA1c"}},
        // The newest value on the visit day is not newer.
        {{R{day, 5.8, "%"}, R{"2026-01-01", 6.1, "%"}}, std::nullopt},
        // Earlier values only in another unit.
        {{R{"2026-09-01", 42, "mmol/mol"}, R{day, 6.1, "%"}}, std::nullopt},
        // The first earlier value of the unit does not read as a number: no older one is tried.
        {{R{"2026-09-01", 5.8, "%"}, R{day, std::nullopt, "%"}, R{"2026-01-01", 6.0, "%"}}, std::nullopt},
        {{R{"2026-09-01", 5.456, "%"}, R{"2026-02-01", 5.456, "%"}}, Change{"HbA1c", "5.46", "5.46 %", "\u00B10", "HbA1c"}},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(resultChange("HbA1c", c.readings, day), c.expected);

    const auto names = sinceVisitResultNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Blood pressure"), 0);
    EXPECT_EQ(names.front(), "HbA1c");
}

TEST(SinceVisit, HealthLinesHeadingAndMedications) {
    // Both are taken by position, so reordering the table of comparisons would put the wrong
    // measurement under these expectations.
    const auto& weight = healthComparisons()[0];
    const auto& steps = healthComparisons()[2];
    // 70.2 - 72.44 is -2.24, shown with one decimal like the two values.
    EXPECT_EQ(healthChange(weight, 72.44, 70.2), (Change{"Weight (kg)", "72.4", "70.2", "\u22122.2", "Weight"}));
    EXPECT_EQ(healthChange(weight, 70.0, 70.0)->delta, "+0.0");
    EXPECT_EQ(healthChange(weight, 70.02, 70.0)->delta, "+0.0");
    // 10210 - 8450 = 1760; thousands are set apart by a narrow no-break space, which the expected
    // text has to match exactly.
    EXPECT_EQ(healthChange(steps, 8450, 10210), (Change{"Steps per day", "8\u202F450", "10\u202F210", "+1\u202F760", std::nullopt}));
    // With no value from before the visit there is nothing to compare, so no line is made.
    EXPECT_FALSE(healthChange(steps, std::nullopt, 10210));

    EXPECT_EQ(newDocumentsHeading(1), "1 document dated after it");
    EXPECT_EQ(newDocumentsHeading(12), "12 documents dated after it");

    auto medication = [](std::string name, std::optional<std::string> from, zelt::Clinical::MedicationKind kind) {
        zelt::Clinical::Medication m;
        m.name = std::move(name);
        m.takenFrom = std::move(from);
        m.kind = kind;
        return m;
    };
    using Kind = zelt::Clinical::MedicationKind;
    const std::vector<zelt::Clinical::Medication> medications{
        medication("On the day", "2026-05-01", Kind::medication), medication("Later", "2026-06", Kind::medication),
        medication("Supplement", "2026-07-01", Kind::supplement), medication("Unknown start", std::nullopt, Kind::medication)};
    // A start known only to the month, 2026-06, counts as after 2026-05-01. A start on the visit
    // day does not, nor does an unknown start, and supplements are left out whatever their date.
    const auto kept = newMedications(medications, "2026-05-01");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Later");
}

TEST(SinceVisit, StateHoldsLinesPerVisit) {
    const zelt::Date now = localTime(2026, 11, 20);
    SinceVisitState state;
    EXPECT_EQ(state.view(now, {}).kind, SinceVisitView::Kind::noVisit);

    // Both visits are older than 30 days and neither has labs or a check-up wording, so the newer
    // one, 2026-10-11, is current without a choice.
    state.setVisits({visitOn("2026-10-11"), visitOn("2026-09-01", "Cardiology")});
    // Before the first computation: a progress line, never "nothing new".
    EXPECT_EQ(state.view(now, {}).kind, SinceVisitView::Kind::computing);
    // An empty result is still an answer: it ends the progress line for this visit.
    state.accept("2026-10-11", {});
    EXPECT_EQ(state.view(now, {}).kind, SinceVisitView::Kind::nothingNew);

    SinceVisitComputed older;
    // Nine results and twelve documents are more than the view shows, so the limits below take
    // effect.
    for (int i = 0; i < 9; ++i) older.results.push_back({"R" + std::to_string(i), "1", "2", "+1", std::nullopt});
    for (int i = 0; i < 12; ++i) older.newDocs.push_back({"d" + std::to_string(i), "2026-10-01", "Doc"});
    // Lines are filed under the visit's date, whereas `choose` takes the key with the title in it.
    state.accept("2026-09-01", older);
    // The current visit's lines stay its own.
    EXPECT_EQ(state.view(now, {}).kind, SinceVisitView::Kind::nothingNew);

    state.choose(visitOn("2026-09-01", "Cardiology").key());
    const SinceVisitView view = state.view(now, {});
    EXPECT_EQ(view.kind, SinceVisitView::Kind::lines);
    EXPECT_EQ(view.results.size(), 7u);
    // The count is that of all twelve documents, not of the five listed, so a heading made from it
    // stays true.
    EXPECT_EQ(view.newDocCount, 12u);
    EXPECT_EQ(view.newDocs.size(), 5u);
}

TEST(SinceVisit, ReadsVisitsAndWhatCameAfter) {
    FixtureLibrary library;
    // Of these documents one gives a visit: the prescription's event is not a visit, the
    // daughter's document is about someone else, and the lab report has no event.
    library.add({.id = "gp", .path = "gp.pdf", .title = "GP letter", .date = "2026-09-01", .documentType = "discharge"});
    library.add({.id = "rx", .path = "rx.pdf", .title = "Prescription", .date = "2026-09-15", .documentType = "prescription"});
    library.add({.id = "other", .path = "o.pdf", .title = "Daughter", .date = "2026-09-20", .aboutOther = "daughter"});
    library.add({.id = "lab", .path = "lab.pdf", .title = "Lab report", .date = "2026-11-01"});
    // Two events of one document on one day must come out as a single visit.
    library.add({.docID = "gp", .date = "2026-09-01", .title = "Annual check-up with ECG"});
    library.add({.docID = "gp", .date = "2026-09-01", .title = "Check-up"});
    library.add({.docID = "rx", .date = "2026-09-15", .title = "Prescription renewed"});
    library.add({.docID = "other", .date = "2026-09-20", .title = "Paediatrics"});
    library.add({.docID = "gp", .name = "HbA1c", .date = "2026-08-25", .valueNum = 6.1, .unit = "%", .valueNorm = 6.1, .unitNorm = "%"});
    library.add({.docID = "lab", .name = "HbA1c", .date = "2026-11-01", .valueNum = 5.8, .unit = "%", .valueNorm = 5.8, .unitNorm = "%"});
    // One row lies 12 days before the visit and one 10 days before the present, so each side of
    // the steps line rests on a single value.
    library.db().run("INSERT INTO health_daily(date, type, value) VALUES ('2026-08-20', 'HKQuantityTypeIdentifierStepCount', 8450), "
                     "('2026-11-10', 'HKQuantityTypeIdentifierStepCount', 10210)", {});

    const auto visits = loadVisits(library.db(), "2026-11-20", nullptr);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].title, "Annual check-up with ECG");
    // The HbA1c counts for the visit although it is dated a week earlier, 2026-08-25.
    EXPECT_EQ(visits[0].labs, 1);

    const auto computed = computeSinceVisit(library.db(), "2026-09-01", localTime(2026, 11, 20), nullptr);
    EXPECT_EQ(computed.results, (std::vector<Change>{{"HbA1c", "6.1", "5.8 %", "\u22120.3", "HbA1c"}}));
    EXPECT_EQ(computed.health,
              (std::vector<Change>{{"Steps per day", "8\u202F450", "10\u202F210", "+1\u202F760", std::nullopt}}));
    // Newest first. The letter dated on the visit day is not new, and the daughter's is left out;
    // the prescription is listed though it made no visit.
    EXPECT_EQ(computed.newDocs, (std::vector<NewDocument>{{"lab", "2026-11-01", "Lab report"},
                                                          {"rx", "2026-09-15", "Prescription"}}));
    // A visit within the last 30 days has no Apple Health lines.
    EXPECT_TRUE(computeSinceVisit(library.db(), "2026-11-01", localTime(2026, 11, 20), nullptr).health.empty());
}

}  // namespace
}  // namespace zeltara::dashboard
