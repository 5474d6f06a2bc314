/*
 * Checks how vaccinations() turns the date and procedure rows of a library into one merged list,
 * and how vaccineFamily() picks a disease family from free text. The fixture tests write rows into
 * a library of their own, call vaccinations() on its database and compare the entries. Entries of
 * one family merge when their dates are compatible, a planned one gives way to a given one close
 * to it, and the result is ordered by descending date text.
 */
#include <gtest/gtest.h>

#include "ZeltCore/clinical/VaccinationList.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::Clinical {
namespace {

using test::DateRow;
using test::DocumentRow;
using test::FixtureLibrary;
using test::ProcedureRow;

// The table is tried in order, so a text that fits two families gets the earlier one.
// "Fluconazole" has no family because the keyword for flu ends in a space, which also keeps drug
// names that merely begin with it out.
TEST(VaccineFamily, KeywordsInTableOrder) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Comirnaty dose 2", "COVID-19"},
        {"Flu shot", "Influenza"},
        {"flu", "Influenza"},  // the padding gives the keyword its trailing space
        {"Fluconazole", std::nullopt},
        {"Td", "Tetanus / diphtheria"},
        {"Tdap booster", "Tetanus / diphtheria"},
        {"Očkovanie proti chrípke", "Influenza"},
        {"Očkovanie proti kliešťovej encefalitíde", "Tick-borne encephalitis"},
        {"FSME-Immun", "Tick-borne encephalitis"},
        {"Twinrix 2nd dose", "Hepatitis"},
        {"Prevenar 13", "Pneumococcal"},
        {"MMR", "MMR"},
        {"Pfizer influenza", "COVID-19"},  // the first family with a keyword wins
        {"Vaccination", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(vaccineFamily(text), expected) << text;
}

class VaccinationList : public ::testing::Test {
protected:
    FixtureLibrary library;
    // The path is built from the id, so ids must be unique within a test. A value in aboutOther
    // marks the document as being about somebody else, which keeps its vaccinations off the list.
    void document(const std::string& id, std::optional<std::string> title = std::nullopt,
                  std::optional<std::string> aboutOther = std::nullopt) {
        library.add(DocumentRow{.id = id, .path = id + ".pdf", .title = std::move(title), .aboutOther = aboutOther});
    }
    // The kind alone doesn't settle that the entry counts as given: words in the text can still
    // turn it into a planned one.
    void given(const std::string& doc, const std::string& date, const std::string& text) {
        library.add(DateRow{.docID = doc, .date = date, .kind = "vaccination", .description = text});
    }
    // Rows of this kind cover follow-ups in general, so the text has to speak of a vaccination for
    // the row to reach the list.
    void planned(const std::string& doc, const std::string& date, const std::string& text) {
        library.add(DateRow{.docID = doc, .date = date, .kind = "follow_up_planned", .description = text});
    }
};

// "2021-06" covers 2021-06-01, so the three rows are one vaccination. The entry keeps the less
// precise date, and its source c comes first although it was added last. The detail stays
// "COVID-19 vaccination" because the other two texts are shorter.
TEST_F(VaccinationList, SameVaccinationInSeveralDocumentsIsOneEntry) {
    document("a", "Certificate");
    document("b");
    document("c");
    given("a", "2021-06-01", "Comirnaty");
    given("b", "2021-06-01", "Comirnaty 0.3 ml");
    given("c", "2021-06", "COVID-19 vaccination");
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, "2021-06");
    EXPECT_EQ(list[0].family, "COVID-19");
    EXPECT_EQ(list[0].sources.size(), 3u);
    EXPECT_EQ(list[0].sources[0].docID, "c");
    EXPECT_EQ(list[0].detail, "COVID-19 vaccination");
    EXPECT_TRUE(list[0].given);
    EXPECT_EQ(list[0].id(), "2021-06|COVID-19|true");
}

// A procedure called just "Vaccination" names no family, so the document's title is asked next,
// and "Other" is the last resort. The arthroscopy is no vaccination and yields no entry, hence two
// entries from three rows.
TEST_F(VaccinationList, FamilyFromTheTitleOrOther) {
    document("hep", "Hepatitis B vaccination");
    document("untitled");
    library.add(ProcedureRow{.docID = "hep", .name = "Vaccination", .date = "2019-04-02"});
    library.add(ProcedureRow{.docID = "untitled", .name = "Vaccination", .date = "2018-04-02"});
    library.add(ProcedureRow{.docID = "untitled", .name = "Knee arthroscopy", .date = "2018-04-03"});
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].family, "Hepatitis");
    EXPECT_EQ(list[1].family, "Other");
}

// The month-only document date is passed on as it is, without a day being made up.
TEST_F(VaccinationList, ProcedureWithoutDateTakesTheDocumentDate) {
    library.add(DocumentRow{.id = "d", .path = "d.pdf", .date = "2017-09"});
    library.add(ProcedureRow{.docID = "d", .name = "Immunization against influenza"});
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, "2017-09");
    EXPECT_EQ(list[0].family, "Influenza");
}

// The plan for 10 March goes because a hepatitis vaccination was given five days later. The plan
// for 1 April stays, being 17 days after that one, and the check-up is no vaccination. Three of
// the five rows remain, and the Slovak text is recognised like the English ones.
TEST_F(VaccinationList, PlannedVaccinationDisappearsOnceGivenWithinAWeek) {
    document("a");
    planned("a", "2024-03-10", "Second hepatitis vaccination planned");
    given("a", "2024-03-15", "Hepatitis B vaccine, dose 2");
    planned("a", "2024-04-01", "Third hepatitis vaccination planned");
    planned("a", "2024-05-02", "Check-up with the GP");
    planned("a", "2024-06-01", "Plánované očkovanie proti chrípke");
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].date, "2024-06-01");
    EXPECT_EQ(list[0].family, "Influenza");
    EXPECT_FALSE(list[0].given);
    EXPECT_EQ(list[1].date, "2024-04-01");
    EXPECT_FALSE(list[1].given);
    EXPECT_EQ(list[2].date, "2024-03-15");
    EXPECT_TRUE(list[2].given);
}

// All three rows have the kind for given vaccinations; "scheduled", "not documented" and
// "Appointment" in their texts override it.
TEST_F(VaccinationList, WordsInTheTextMakeAVaccinationPlanned) {
    document("a");
    given("a", "2024-09-01", "Influenza vaccination scheduled");
    given("a", "2023-09-01", "Pneumococcal vaccination not documented");
    given("a", "2022-09-01", "Appointment for tetanus vaccination");
    for (const auto& entry : vaccinations(library.db())) EXPECT_FALSE(entry.given) << entry.detail;
}

// "Boostrix booster, left deltoid" replaces "Tdap" as the longer text. The third text is longer
// still, 42 characters against 30, but begins with the general word and names no product, so it
// doesn't take over. The dates nest from year to day, and the entry keeps the year.
TEST_F(VaccinationList, LongerDetailReplacesShorterUnlessItOnlySaysVaccination) {
    document("a");
    document("b");
    document("c");
    given("a", "2024", "Tdap");
    given("b", "2024-05", "Boostrix booster, left deltoid");
    given("c", "2024-05-02", "Vaccination against tetanus and diphtheria");
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].date, "2024");
    EXPECT_EQ(list[0].detail, "Boostrix booster, left deltoid");
    EXPECT_EQ(list[0].sources.size(), 3u);
}

// Unlike given entries, a plan for a month doesn't absorb a plan for a day in it: "2024-05" and
// "2024-05-20" stay two entries. The two rows with "2024-05" do merge and keep the longer detail.
TEST_F(VaccinationList, PlannedEntriesMergeOnlyOnEqualDates) {
    document("a");
    document("b");
    planned("a", "2024-05", "Tick-borne encephalitis vaccination");
    planned("b", "2024-05-20", "FSME vaccination");
    planned("b", "2024-05", "Encepur vaccination");
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].date, "2024-05-20");
    EXPECT_EQ(list[1].date, "2024-05");
    EXPECT_EQ(list[1].sources.size(), 2u);
    EXPECT_EQ(list[1].detail, "Tick-borne encephalitis vaccination");
}

// On the readable date the given entry displaces the plan. With "unknown" no distance in days can
// be worked out, so both stay. They come first because letters sort after digits and the order is
// descending; on equal dates the given entry precedes the planned one.
TEST_F(VaccinationList, UnreadableDateKeepsPlannedAndGivenApart) {
    document("a");
    planned("a", "2024-02-02", "Influenza vaccination");
    given("a", "2024-02-02", "Influenza vaccine");
    planned("a", "unknown", "Influenza vaccination");
    given("a", "unknown", "Influenza vaccine");
    const auto list = vaccinations(library.db());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id(), "unknown|Influenza|true");
    EXPECT_EQ(list[1].id(), "unknown|Influenza|false");
    EXPECT_EQ(list[2].id(), "2024-02-02|Influenza|true");
}

// The child's row would be a valid MMR entry but for its document; the other row lacks a
// description to recognise a vaccine in.
TEST_F(VaccinationList, OtherPeopleAndRowsWithoutTextAreLeftOut) {
    document("mine");
    document("child", "Vaccination card", "daughter");
    given("child", "2020-01-01", "MMR");
    library.add(DateRow{.docID = "mine", .date = "2020-02-02", .kind = "vaccination"});
    EXPECT_TRUE(vaccinations(library.db()).empty());
}

// A failing statement doesn't reach the caller as an exception; the result is the same as for a
// library without vaccinations.
TEST_F(VaccinationList, FailingQueryGivesAnEmptyList) {
    library.db().execute("DROP TABLE procedures");
    EXPECT_TRUE(vaccinations(library.db()).empty());
}

}  // namespace
}  // namespace zelt::Clinical
