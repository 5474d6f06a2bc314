/*
 * Runs the clinical queries against a small fixture library and checks the rows they return.
 * Procedures are grouped by spelling, and the names gathered in a group are fed back into the
 * mention query, which must find as many rows as the group counted. Medication mentions take their
 * date from the row, else from an event covering the page, else from the document. Sorting and
 * condition mentions are tested on plain values, without the library.
 */
#include <gtest/gtest.h>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "Zeltara/Clinical/ClinicalQueries.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zeltara::clinical {
namespace {

using namespace zelt::test;

struct ClinicalQueriesTest : ::testing::Test {
    FixtureLibrary library;
    // GoogleTest calls this before each test on a new fixture object, so rows added by one test
    // don't reach another. The event covers pages 2 to 3 of d2 and is dated three days before the
    // document, which lets a test tell the two date sources apart.
    void SetUp() override {
        library.add(DocumentRow{.id = "d1", .path = "a.pdf", .title = "Cardiology", .date = "2024-05-20"});
        library.add(DocumentRow{.id = "d2", .path = "b.pdf", .title = "GP", .date = "2023-11-02"});
        library.add(EventRow{.docID = "d2", .date = "2023-10-30", .pageStart = 2, .pageEnd = 3});
    }
};

TEST_F(ClinicalQueriesTest, ProcedureRowsCountWhatTheirDetailLists) {
    // SQLite's NOCASE folds A to Z only: "ECG" and "ecg" are one group, "Čistenie" and "čistenie" two.
    library.add(ProcedureRow{.docID = "d1", .name = "ECG", .date = "2024-05-20", .page = 1});
    // This row and the next differ from the first in case only; together they make one group with
    // three mentions.
    library.add(ProcedureRow{.docID = "d2", .name = "ecg", .date = "2023-11-02", .page = 1});
    library.add(ProcedureRow{.docID = "d2", .name = "Ecg", .date = "2023-11-02", .page = 2});
    library.add(ProcedureRow{.docID = "d1", .name = "Čistenie", .date = "2022-01-01", .page = 1});
    library.add(ProcedureRow{.docID = "d2", .name = "čistenie", .date = "2021-01-01", .page = 1});
    zelt::ReadFailures failures;
    const auto items = procedureItems(library.db(), &failures);
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].last, "2024-05-20");
    EXPECT_EQ(items[0].mentions, 3);
    EXPECT_EQ(items[0].names.size(), 3u);
    EXPECT_EQ(items[0].names.front(), items[0].name) << "the shown spelling first";
    EXPECT_EQ(items[0].group, "Procedures");
    // The mention query matches names exactly, so a group must carry every spelling it counted.
    // With "Ecg" missing from names, the first item would claim 3 mentions and its detail would
    // list 2.
    for (const ClinicalItem& item : items) {
        const auto mentions = queryMentions(library.db(), ClinicalTab::procedures, item.names);
        EXPECT_EQ(static_cast<std::int64_t>(mentions.size()), item.mentions) << item.name;
    }
}

TEST_F(ClinicalQueriesTest, MedicationMentionsAreDatedTrimmedAndSortedNewestFirst) {
    library.add(MedicationRow{.docID = "d1", .name = "Concor", .dose = "5 mg", .frequency = "1-0-0", .status = "current",
                              .date = "2024-05-20", .page = 1});
    library.add(MedicationRow{.docID = "d2", .name = "Bisoprolol", .page = 2});  // the event covering page 2
    library.add(MedicationRow{.docID = "d2", .name = "Concor", .page = 9});      // the document's date
    // The newest row of all, but its name isn't asked for, so it must not appear.
    library.add(MedicationRow{.docID = "d1", .name = "Other", .date = "2025-01-01", .page = 1});
    const auto rows = queryMentions(library.db(), ClinicalTab::medications, {"Concor", "Bisoprolol"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].date, "2024-05-20");
    EXPECT_EQ(rows[0].info, "Concor · 5 mg 1-0-0 · current");
    EXPECT_EQ(rows[0].title, "Cardiology");
    // Page 9 lies outside the event's pages 2 to 3, so this mention takes the document's date,
    // 2023-11-02, and sorts ahead of the one on page 2, dated 2023-10-30 by the event.
    EXPECT_EQ(rows[1].date, "2023-11-02");
    EXPECT_EQ(rows[2].date, "2023-10-30");
    EXPECT_EQ(rows[2].info, "Bisoprolol ·   ·") << "the statement's TRIM leaves the dots; the row trims them";
    EXPECT_EQ(rows[2].page, 2);
    EXPECT_TRUE(queryMentions(library.db(), ClinicalTab::medications, {"concor"}).empty()) << "names match exactly";
    // The timeline has no mention table, so the result is empty even for a name that has rows.
    EXPECT_TRUE(queryMentions(library.db(), ClinicalTab::timeline, {"Concor"}).empty());
}

TEST(ClinicalMentions, UndatedLastAndEqualDatesByName) {
    // The rows are given in exactly the reverse of the expected order. "2025" has no month or day
    // and still sorts ahead of 2024-01-01, Alpha precedes Beta on their shared date, and the
    // undated row comes last.
    std::vector<MentionRow> rows{{0, std::nullopt, "Zeta", {}, "T", {}, {}},
                                 {1, "2024-01-01", "Beta", {}, "T", {}, {}},
                                 {2, "2024-01-01", "Alpha", {}, "T", {}, {}},
                                 {3, "2025", "Gamma", {}, "T", {}, {}}};
    sortMentions(rows);
    std::vector<std::int64_t> order;
    for (const MentionRow& row : rows) order.push_back(row.id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 2, 1, 0}));
}

TEST(ClinicalMentions, ConditionMentionsComeFromTheMergedCondition) {
    zelt::Clinical::Condition condition;
    zelt::Clinical::Mention first;
    first.id = 0;
    first.name = " Hypertension ";
    first.status = "active";
    first.original = "Hypertenzia";
    first.visitDate = "2024-02-01";
    first.onset = "2019";
    first.source = {"GP", "d1", 2, std::nullopt};
    zelt::Clinical::Mention second;
    second.id = 1;
    // Only the name is set, so the info line is "HTN" alone, without separators for the missing
    // status and original wording.
    second.name = "HTN";
    condition.mentionList = {first, second};
    const auto rows = conditionMentions(condition);
    ASSERT_EQ(rows.size(), 2u);
    // The blanks around the name are trimmed before the parts are joined. The onset isn't part of
    // this line; it travels in its own field.
    EXPECT_EQ(rows[0].info, "Hypertension · active · Hypertenzia");
    EXPECT_EQ(rows[0].onset, "2019");
    EXPECT_EQ(rows[0].page, 2);
    EXPECT_EQ(rows[1].info, "HTN");
}

}  // namespace
}  // namespace zeltara::clinical
