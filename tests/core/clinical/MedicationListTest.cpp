/*
 * Checks how medications() folds separate mentions in dated documents into one entry per
 * substance, with its status, source, dose, course end, dose history and activity. Tests write
 * document and medication rows into a library, run the query against a fixed day and compare the
 * resulting entries. The shared fixture holds one library per test; the table-driven tests build a
 * new library for every case, so rows of one case can't merge with those of another.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZeltCore/clinical/MedicationList.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::Clinical {
namespace {

using test::DocumentRow;
using test::FixtureLibrary;
using test::localTime;
using test::MedicationRow;

class MedicationList : public ::testing::Test {
protected:
    // A fixed day keeps the activity windows stable; with the real clock, mentions written as
    // recent here would age and the expectations would flip.
    Date today = localTime(2024, 6, 15);
    FixtureLibrary library;
    // GoogleTest builds a new fixture object for every test, so numbering restarts and the first
    // mention is doc1 again.
    int documents = 0;

    // A document of its own for every mention, dated like it.
    void mention(const std::string& name, const std::optional<std::string>& date, const std::optional<std::string>& status,
                 const std::optional<std::string>& dose = std::nullopt,
                 const std::optional<std::string>& frequency = std::nullopt) {
        // Ids follow call order, not date order: the second mention() call is doc2 even when it is
        // the oldest. Expectations on docID rely on this, so reordering the calls in a test
        // changes them.
        const std::string id = "doc" + std::to_string(++documents);
        library.add(DocumentRow{.id = id, .path = id + ".pdf", .title = "Report " + id, .date = date});
        library.add(MedicationRow{.docID = id, .name = name, .dose = dose, .frequency = frequency, .status = status,
                                  .date = date, .page = 1});
    }
    // Queries again on every call, so a test can change the database in between and see the
    // effect.
    std::vector<Medication> list() { return medications(library.db(), today); }
    // Returns a reference into the caller's vector, so the list must be kept in a variable for as
    // long as the entry is used. A missing id throws, which GoogleTest reports as a failure of
    // that test instead of dereferencing end().
    static const Medication& byID(const std::vector<Medication>& list, const std::string& id) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const Medication& m) { return m.id == id; });
        if (found == list.end()) throw std::runtime_error("no medication " + id);
        return *found;
    }
};

TEST_F(MedicationList, EmptyTableAndFailingQueryGiveNothing) {
    EXPECT_TRUE(list().empty());
    // With the table gone the query itself fails, and the caller still gets an empty list, not an
    // exception.
    library.db().execute("DROP TABLE medications");
    EXPECT_TRUE(list().empty());
}

TEST_F(MedicationList, BrandAndGenericFormOneMedication) {
    mention("Concor 5 mg", "2024-05-01", "current", "5 mg", "1-0-0");
    mention("Bisoprolol 2.5 mg", "2023-01-10", "current", "2.5 mg");
    // Only a form, a number and a unit: no identifying word is left, so this mention adds no entry
    // and the size below stays 1.
    mention("Tablets 500 mg", "2024-05-02", "current");
    const auto result = list();
    ASSERT_EQ(result.size(), 1u);
    const Medication& m = result[0];
    EXPECT_EQ(m.id, "bisoprolol");
    // The newest mention supplies the wording, and the generic is appended in parentheses because
    // the brand name doesn't show it.
    EXPECT_EQ(m.name, "Concor 5 mg (bisoprolol)");
    // Names and dates run newest first, while doseHistory below runs oldest first.
    EXPECT_EQ(m.names, (std::vector<std::string>{"Concor 5 mg", "Bisoprolol 2.5 mg"}));
    EXPECT_EQ(m.detail, "5 mg \u00B7 1-0-0");
    EXPECT_EQ(m.kind, MedicationKind::medication);
    EXPECT_TRUE(m.isActive);
    EXPECT_EQ(m.firstDate, "2023-01-10");
    EXPECT_EQ(m.firstSource.docID, "doc2");
    EXPECT_EQ(m.lastDate, "2024-05-01");
    EXPECT_EQ(m.source.docID, "doc1");
    EXPECT_EQ(m.source.title, "Report doc1");
    EXPECT_EQ(m.source.page, 1);
    EXPECT_EQ(m.dates, (std::vector<std::string>{"2024-05-01", "2023-01-10"}));
    ASSERT_EQ(m.doseHistory.size(), 2u);
    EXPECT_EQ(m.doseHistory[0].product, "Bisoprolol 2.5 mg");
    EXPECT_EQ(m.doseHistory[1].product, "Concor 5 mg");
    // Taking counts from the oldest "current" mention. No mention says "started", so the start is
    // inferred and startStated stays false.
    EXPECT_EQ(m.takenFrom, "2023-01-10");
    EXPECT_FALSE(m.startStated);
}

TEST_F(MedicationList, CombinationsMatchInAnyOrderAndSpelling) {
    mention("Benicar HCT", "2024-05-01", "current");
    mention("Olmesartan/Hydrochlorothiazide", "2023-05-01", "current");
    mention("hydrochlorothiazide / Olmesartan", "2022-05-01", "current");
    const auto result = list();
    ASSERT_EQ(result.size(), 1u);
    // The parts of a combination are sorted alphabetically for the id. The three spellings give
    // olmesartan first, olmesartan first and hydrochlorothiazide first, and all end in the same
    // key.
    EXPECT_EQ(result[0].id, "hydrochlorothiazide/olmesartan");
    EXPECT_EQ(result[0].mentions, 3);
}

TEST_F(MedicationList, NamesWithAGenericInParenthesesTeachIt) {
    mention("Brandname 20 mg", "2024-05-01", "current");
    // This older mention links the brand to its generic, and the link also applies to the newer
    // "Brandname 20 mg", which names no generic itself. That joins three mentions under
    // "genericname".
    mention("Brandname (genericname) 10 mg", "2023-05-01", "current");
    mention("Genericname 5 mg", "2022-05-01", "current");
    mention("Concor (metoprolol) 5 mg", "2022-01-01", "current");
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].id, "genericname");
    EXPECT_EQ(result[0].mentions, 3);
    EXPECT_EQ(result[0].name, "Brandname 20 mg (genericname)");
    // The table keeps its generic for a known brand.
    EXPECT_EQ(result[1].id, "bisoprolol");
}

TEST_F(MedicationList, KindsFromTheNames) {
    mention("Probiotics", "2024-05-01", "current");
    mention("Lancets", "2024-05-02", "current");
    mention("Statin", "2024-05-03", "current");
    mention("Vitamins", "2024-05-04", "current");
    mention("Comirnaty", "2024-05-05", "current");
    mention("Antihypertensive (not named)", "2024-05-06", "current");
    const auto result = list();
    // Ids are singular and lower case ("Probiotics" becomes "probiotic"), while the displayed name
    // keeps the written form.
    EXPECT_EQ(byID(result, "probiotic").kind, MedicationKind::supplement);
    EXPECT_EQ(byID(result, "lancet").kind, MedicationKind::supply);
    EXPECT_EQ(byID(result, "statin").kind, MedicationKind::unspecified);
    EXPECT_EQ(byID(result, "vitamin").kind, MedicationKind::supplement);
    EXPECT_EQ(byID(result, "comirnaty").kind, MedicationKind::vaccine);
    EXPECT_EQ(byID(result, "antihypertensive").kind, MedicationKind::unspecified);
    EXPECT_EQ(byID(result, "antihypertensive").name, "Antihypertensive");
    // Every mention here is "current" and about six weeks old at most, so status and age would
    // allow activity. It is the kind that rules it out: none of these entries is a plain
    // medication.
    for (const auto& m : result) EXPECT_FALSE(m.isActive) << m.id;
    EXPECT_EQ(byID(result, "probiotic").name, "Probiotics");
    EXPECT_EQ(byID(result, "statin").name, "Statin");
}

TEST_F(MedicationList, CourseLengthGivesItsLastDay) {
    struct Case {
        std::string frequency;
        std::optional<std::string> ends;
    };
    // The last day is the document's date plus the stated length: 2024-03-01 plus 10 days is
    // 2024-03-11, and one month is a calendar month, giving 2024-04-01. A zero length, a missing
    // length or a count too large to read gives no end at all.
    const Case cases[] = {
        {"for 10 days", "2024-03-11"},
        {"2x daily for 2 weeks", "2024-03-15"},
        {"for 1 month", "2024-04-01"},
        {"for 0 days", std::nullopt},
        {"for 3days", "2024-03-04"},
        {"daily", std::nullopt},
        {"for 99999999999999999999 days", std::nullopt},  // no readable count
    };
    for (const auto& c : cases) {
        FixtureLibrary fixture;
        fixture.add(DocumentRow{.id = "d", .path = "d.pdf", .date = "2024-03-01"});
        // The row has no date of its own, so the course is counted from the date of its document.
        fixture.add(MedicationRow{.docID = "d", .name = "Amoxicillin", .frequency = c.frequency, .status = "started"});
        const auto result = medications(fixture.db(), today);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].courseEnds, c.ends) << c.frequency;
    }
}

TEST_F(MedicationList, CourseFromAnOlderMentionWithin45Days) {
    mention("Amoxicillin", "2024-03-01", "current", "1 g", "for 0 days");
    mention("Amoxicillin", "2024-02-25", "current", "1 g", "for 10 days");
    mention("Amoxicillin", "2024-01-01", "current", "1 g", "for 20 days");
    const auto result = list();
    ASSERT_EQ(result.size(), 1u);
    // The newest mention has no usable length, so the next one, five days older, supplies it:
    // 2024-02-25 plus 10 days, across the leap day, is 2024-03-06. The 20-day course of January
    // isn't used.
    EXPECT_EQ(result[0].courseEnds, "2024-03-06");

    // Here the only stated length is 60 days older than the newest mention, beyond the 45-day
    // limit, so no end is borrowed.
    FixtureLibrary far;
    far.add(DocumentRow{.id = "a", .path = "a.pdf", .date = "2024-03-01"});
    far.add(DocumentRow{.id = "b", .path = "b.pdf", .date = "2024-01-01"});
    far.add(MedicationRow{.docID = "a", .name = "Amoxicillin", .status = "current"});
    far.add(MedicationRow{.docID = "b", .name = "Amoxicillin", .frequency = "for 7 days", .status = "current"});
    EXPECT_EQ(medications(far.db(), today)[0].courseEnds, std::nullopt);
}

TEST_F(MedicationList, ActiveUntilTheCourseEnds) {
    mention("Augmentin 1 g", "2024-06-05", "started", "1 g", "for 7 days");
    // Seven days from 2024-06-05 end on 2024-06-12, and that day counts in full: still active at
    // 23:30, no longer active half an hour after midnight.
    const auto onLastDay = medications(library.db(), localTime(2024, 6, 12, 23, 30));
    EXPECT_EQ(onLastDay[0].courseEnds, "2024-06-12");
    EXPECT_TRUE(onLastDay[0].isActive);
    EXPECT_FALSE(medications(library.db(), localTime(2024, 6, 13, 0, 30))[0].isActive);
}

TEST_F(MedicationList, StoppedStatusRules) {
    struct Case {
        std::vector<std::pair<std::string, std::optional<std::string>>> mentions;  // newest first: date, status
        std::string status;
    };
    // A stop on the same day as "current" wins, even though the "current" row counts as newer. A
    // later recommendation, a missing status or "historical" doesn't undo an earlier stop; a later
    // "current" does. With no status at all the result is "unknown".
    const Case cases[] = {
        {{{"2024-05-01", "current"}, {"2024-05-01", "stopped"}}, "stopped"},
        {{{"2024-05-01", "recommended"}, {"2024-04-01", "stopped"}}, "stopped"},
        {{{"2024-05-01", std::nullopt}, {"2024-04-01", "historical"}, {"2024-03-01", "stopped"}}, "stopped"},
        {{{"2024-05-01", "current"}, {"2024-04-01", "stopped"}}, "current"},
        {{{"2024-05-01", std::nullopt}}, "unknown"},
    };
    for (const auto& c : cases) {
        FixtureLibrary fixture;
        int n = 0;
        // Oldest first, so that on equal dates the later row counts as the newer one.
        for (auto it = c.mentions.rbegin(); it != c.mentions.rend(); ++it) {
            const auto& [date, status] = *it;
            const std::string id = "d" + std::to_string(++n);
            fixture.add(DocumentRow{.id = id, .path = id + ".pdf", .date = date});
            fixture.add(MedicationRow{.docID = id, .name = "Metformin", .dose = "500 mg", .status = status});
        }
        const auto result = medications(fixture.db(), today);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].status, c.status) << c.mentions.front().second.value_or("(none)");
    }
}

TEST_F(MedicationList, StoppedMentionIsTheSourceAndGivesItsDose) {
    mention("Metformin", "2024-05-01", "recommended");
    mention("Metformin 1000 mg", "2024-04-01", "stopped", "1000 mg");
    mention("Metformin 500 mg", "2024-03-01", "current", "500 mg");
    const auto result = list();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].status, "stopped");
    // The stop decides the status, so its document is the source and its date is lastDate,
    // although a recommendation from May is newer.
    EXPECT_EQ(result[0].source.docID, "doc2");
    EXPECT_EQ(result[0].lastDate, "2024-04-01");
    EXPECT_EQ(result[0].detail, "1000 mg");
    // The dose comes from the source mention itself; detailDate is set only when the dose is
    // borrowed from another mention.
    EXPECT_EQ(result[0].detailDate, std::nullopt);
    EXPECT_FALSE(result[0].isActive);
}

TEST_F(MedicationList, DoseIsBorrowedFromAnOpenRecentMention) {
    mention("Euthyrox", "2024-05-01", "current");
    mention("Euthyrox", "2024-04-01", "historical", "75 ug");
    mention("Euthyrox", "2024-03-01", "current", "50 ug");
    mention("Euthyrox", "2023-01-01", "current", "25 ug");
    const auto result = list();
    // The newest mention has no dose. The "historical" one from April is passed over although it
    // is closer, and the "current" one from March is used, with its date in detailDate to show the
    // dose is older than the entry.
    EXPECT_EQ(result[0].detail, "50 ug");
    EXPECT_EQ(result[0].detailDate, "2024-03-01");

    FixtureLibrary old;
    old.add(DocumentRow{.id = "a", .path = "a.pdf", .date = "2024-05-01"});
    old.add(DocumentRow{.id = "b", .path = "b.pdf", .date = "2023-10-01"});
    old.add(MedicationRow{.docID = "a", .name = "Euthyrox", .status = "current"});
    old.add(MedicationRow{.docID = "b", .name = "Euthyrox", .dose = "50 ug", .status = "current"});
    // Seven months lie between the two mentions, too long for the dose to be carried over, so
    // detail stays empty.
    EXPECT_EQ(medications(old.db(), today)[0].detail, "");
}

TEST_F(MedicationList, ActivityWindows) {
    struct Case {
        std::string date;
        std::string status;
        bool active;
    };
    // Measured back from 2024-06-15: a recommendation lasts a shorter time than "current", which
    // holds for 24 months including the cutoff day 2022-06-15. Dates are compared as text, so
    // "2022-06" is less than "2022-06-15" and falls outside.
    const Case cases[] = {
        {"2024-01-10", "recommended", false},  // five months old
        {"2024-03-10", "recommended", true},
        {"2022-05-10", "current", false},  // 25 months old
        {"2022-06", "current", false},     // a month alone sorts before the cutoff day
        {"2022-06-15", "current", true},
        {"2024-06-01", "stopped", false},
        {"2024-06-01", "historical", false},
        {"2024-06-01", "changed", true},
        {"2024-06-01", "unknown", false},
    };
    for (const auto& c : cases) {
        FixtureLibrary fixture;
        fixture.add(DocumentRow{.id = "d", .path = "d.pdf", .date = c.date});
        fixture.add(MedicationRow{.docID = "d", .name = "Ramipril", .status = c.status});
        EXPECT_EQ(medications(fixture.db(), today)[0].isActive, c.active) << c.date << " " << c.status;
    }
}

TEST_F(MedicationList, DoseHistoryMergesRepeats) {
    mention("Metformin", "2024-04-01", "current", "1000 mg");
    mention("Metformin", "2024-03-01", "current", "500 mg");
    mention("Metformin", "2024-02-01", "current", "500MG");
    mention("Metformin", "2024-01-01", "current", "500 mg");
    mention("Metformin", "2023-12-01", "started");
    mention("Metformin", "2023-11-01", "current");
    const auto history = list()[0].doseHistory;
    // Six mentions give three entries. The mention of November 2023 has neither a dose nor a start
    // and is left out; the one of December has no dose either but is kept for its "started".
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].status, "started");
    EXPECT_EQ(history[0].dose, "");
    EXPECT_EQ(history[0].date, "2023-12-01");
    EXPECT_EQ(history[1].id, 1);
    EXPECT_EQ(history[1].dose, "500 mg");
    // "500 mg" and "500MG" count as the same dose, so three mentions merge. The entry's date is
    // the oldest of them and until the newest; an entry without repeats has no until.
    EXPECT_EQ(history[1].repeats, 3);
    EXPECT_EQ(history[1].date, "2024-01-01");
    EXPECT_EQ(history[1].until, "2024-03-01");
    EXPECT_EQ(history[2].dose, "1000 mg");
    EXPECT_EQ(history[2].repeats, 1);
    EXPECT_EQ(history[2].until, std::nullopt);
}

TEST_F(MedicationList, MarksAndFirstRecordOfTaking) {
    mention("Melatonin", "2024-05-01", "recommended");
    mention("Melatonin (patient request)", "2024-04-01", "current");
    mention("Melatonin 3 mg", "2024-03-01", "started");
    mention("Melatonin", std::nullopt, "current");
    mention("Asked about melatonin", "2024-04-02", "current");
    const auto result = list();
    // The extra words make this a separate entry, and a question about a medication isn't a record
    // of taking it, whatever its status says.
    EXPECT_FALSE(byID(result, "asked about melatonin").marks.at(0).taking);
    const auto& m = byID(result, "melatonin");
    // Marks run oldest first and need a date, so the undated mention adds none, yet it still
    // counts in mentions: 4 mentions, 3 marks, 3 dates.
    ASSERT_EQ(m.marks.size(), 3u);
    EXPECT_EQ(m.marks[0], (Mark{"2024-03-01", "started", true}));
    // "current" alone isn't enough: the remark "(patient request)" keeps this mention from
    // counting as taken.
    EXPECT_EQ(m.marks[1], (Mark{"2024-04-01", "current", false}));
    EXPECT_EQ(m.marks[2], (Mark{"2024-05-01", "recommended", false}));
    EXPECT_EQ(m.takenFrom, "2024-03-01");
    EXPECT_TRUE(m.startStated);
    ASSERT_TRUE(m.takenSource);
    EXPECT_EQ(m.takenSource->docID, "doc3");
    EXPECT_EQ(m.mentions, 4);
    EXPECT_EQ(m.dates.size(), 3u);
}

TEST_F(MedicationList, OtherPeoplesMedicationsAreLeftOut) {
    // The exclusion is decided by the document's aboutOther, not by the medication row, which
    // looks like any other current one.
    library.add(DocumentRow{.id = "x", .path = "x.pdf", .date = "2024-05-01", .aboutOther = "father"});
    library.add(MedicationRow{.docID = "x", .name = "Warfarin", .status = "current"});
    EXPECT_TRUE(list().empty());
}

}  // namespace
}  // namespace zelt::Clinical
