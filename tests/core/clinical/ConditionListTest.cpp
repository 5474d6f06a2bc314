/*
 * Checks how mentions of conditions from many documents become one list. The first tests cover the
 * helpers: tokens reduces a name to comparable words, clean normalises a code, and region finds a
 * body part. The fixture tests then add documents and condition rows, call conditions through
 * list, and look at grouping, naming, weight, activity and dates. Mentions are grouped newest
 * first, so the document dates decide which wording founds a group, and changing one can change an
 * expected name or id.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::Clinical {
namespace {

using test::ConditionRow;
using test::DocumentRow;
using test::FixtureLibrary;
using test::localTime;
using Words = std::set<std::string>;

TEST(ConditionWords, Tokens) {
    struct Case {
        std::string name;
        Words expected;
    };
    // Long words are cut to eight letters so that endings do not matter: hypertension and
    // hypertensive both become "hyperten", while degenerative is cut to "degener". Filler such as
    // "essential", "mixed" or a code in brackets drops out, and synonyms share one word, as smoker
    // and nicotine do with "tobacco". The cut counts letters and not bytes: "spánková" has eight
    // letters but ten bytes in UTF-8 and stays whole.
    const Case cases[] = {
        {"Essential hypertension", {"hyperten"}},
        {"Hypertension (I10)", {"hyperten"}},
        {"Pulmonary hypertension", {"pulmonar", "hyperten"}},
        {"Hypertensive heart disease", {"hyperten", "heart", "disease"}},
        {"Type 2 diabetes mellitus", {"diabetes"}},
        {"Diabetes mellitus type 2", {"diabetes"}},
        {"Diabetic retinopathy", {"diabetic", "retinopa"}},
        {"Diabetes mellitus with nephropathy", {"diabetes", "mellitus", "nephropa"}},
        {"Prediabetes", {"prediabe"}},
        {"Nicotine dependence", {"tobacco"}},
        {"Smoker", {"tobacco"}},
        {"Tobacco use", {"tobacco"}},
        {"Hyperlipidemia, mixed", {"dyslipid"}},
        {"Left knee arthrosis", {"left", "knee", "arthrosi"}},
        {"Degenerative disc disease L4-L5", {"degener", "disc", "disease", "l4", "l5"}},
        {"Spánková apnoe", {"spánková", "apnea"}},
        {"(unspecified)", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.name), c.expected) << c.name;
}

TEST(ConditionWords, CleanCodes) {
    // Marks and spaces go, letters become capitals, and a dot is put after the third character
    // when more follow: "M5416" becomes "M54.16". Text that does not have the shape of a code,
    // such as "1234" or "M5416XYZ", is left without a dot, and a code with nothing left after
    // stripping counts as none.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"E11.9!", "E11.9"}, {"e11", "E11"},        {"E11.9", "E11.9"}, {"M5416", "M54.16"},
        {"E119", "E11.9"},   {" ?I10? ", "I10"},    {"!?", std::nullopt}, {std::nullopt, std::nullopt},
        {"m54.16", "M54.16"}, {"M5416XYZ", "M5416XYZ"}, {"Z00", "Z00"}, {"1234", "1234"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(clean(code), expected) << code.value_or("(none)");
}

TEST(ConditionWords, Regions) {
    EXPECT_EQ(region("Left shoulder impingement"), "Left shoulder");
    EXPECT_EQ(region("Supraspinatus tear right"), "Right shoulder");
    // When both sides are named, left wins. A side is added for the shoulder but not for the
    // kidneys, as the stone on the left shows below.
    EXPECT_EQ(region("Rotator cuff tear, left and right"), "Left shoulder");
    EXPECT_EQ(region("Subacromial bursitis"), "Shoulder");
    EXPECT_EQ(region("Nephrolithiasis left"), "Kidneys");
    EXPECT_EQ(region("Sigmoid diverticulosis"), "Bowel");
    EXPECT_EQ(region("Renal colic"), "Kidneys");  // the table's order decides
    EXPECT_EQ(region("Hypertension"), std::nullopt);
}

// Each test starts with an empty library and adds its own documents before calling list.
class ConditionList : public ::testing::Test {
protected:
    const Date today = localTime(2024, 6, 15);
    FixtureLibrary library;

    // An empty path becomes the id with ".pdf", which reads as an ordinary document. Tests that
    // need a message pass a path under Mail/ instead.
    void document(const std::string& id, const std::optional<std::string>& date, std::string path = {}) {
        library.add(DocumentRow{.id = id, .path = path.empty() ? id + ".pdf" : path, .title = "Doc " + id, .date = date});
    }
    // Reads the database anew on every call, so rows added since the last call are included.
    std::vector<Condition> list() { return conditions(library.db(), today); }
    // The pointer leads into the vector passed in, so callers keep the result in a local variable
    // for as long as they use it. The match is on the exact displayed name, and nullptr means that
    // no condition carries it.
    static const Condition* named(const std::vector<Condition>& list, const std::string& name) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const Condition& c) { return c.name == name; });
        return found == list.end() ? nullptr : &*found;
    }
};

TEST_F(ConditionList, GroupsWordingsAndTakesTheShortestRecentName) {
    document("a", "2024-01-10");
    document("b", "2023-05-01");
    document("c", "2022-02-01");
    library.add(ConditionRow{.docID = "a", .name = "Essential hypertension", .icd10 = "I10", .status = "active"});
    library.add(ConditionRow{.docID = "b", .name = "Hypertension (I10)", .status = "active"});
    library.add(ConditionRow{.docID = "c", .name = "Hypertensive heart disease", .status = "active"});
    // Shares "hyperten" with the main group but stays separate, like portal hypertension below,
    // although "Hypertensive heart disease" with its two extra words does join. Extra words alone
    // therefore do not decide the grouping.
    library.add(ConditionRow{.docID = "c", .name = "Pulmonary hypertension", .status = "suspected"});
    library.add(ConditionRow{.docID = "b", .name = "Portal hypertension", .status = "historical"});

    const auto result = list();
    ASSERT_EQ(result.size(), 3u);
    const Condition& hypertension = result[0];
    // The shown name loses its bracketed code and is the shortest wording, while id is the newest
    // wording and names keeps the texts as written.
    EXPECT_EQ(hypertension.name, "Hypertension");
    EXPECT_EQ(hypertension.id, "Essential hypertension");
    EXPECT_EQ(hypertension.names,
              (std::vector<std::string>{"Essential hypertension", "Hypertension (I10)", "Hypertensive heart disease"}));
    EXPECT_EQ(hypertension.icd10, "I10");
    EXPECT_EQ(hypertension.mentions, 3);
    EXPECT_EQ(hypertension.documents, 3);
    // The sum of 12 fits three documents at 3 each plus 3 for the code.
    EXPECT_EQ(hypertension.weight, 3 + 6 + 3);
    EXPECT_TRUE(hypertension.isActive);
    EXPECT_EQ(hypertension.firstDate, "2022-02-01");
    EXPECT_EQ(hypertension.firstMentioned, "2022-02-01");
    EXPECT_EQ(hypertension.lastDate, "2024-01-10");
    EXPECT_EQ(hypertension.source.docID, "a");
    ASSERT_EQ(hypertension.mentionList.size(), 3u);
    // Mentions run newest first, so position 1 is document b, and its id equals that position.
    EXPECT_EQ(hypertension.mentionList[1].id, 1);
    EXPECT_EQ(hypertension.mentionList[1].visitDate, "2023-05-01");
    EXPECT_EQ(hypertension.mentionList[1].status, "active");
    EXPECT_EQ(result[1].name, "Pulmonary hypertension");
    EXPECT_TRUE(result[1].isActive);
    EXPECT_EQ(result[2].name, "Portal hypertension");
    EXPECT_FALSE(result[2].isActive);
}

TEST_F(ConditionList, CodeJoinsDifferentWordsAndKeepsTheNewerWords) {
    document("new", "2024-02-01");
    document("old", "2023-02-01");
    library.add(ConditionRow{.docID = "new", .name = "NIDDM", .icd10 = "E11.9", .status = "active"});
    // These two names share no word, so the code has to join them: E119 is normalised to E11.9
    // before the comparison.
    library.add(ConditionRow{.docID = "old", .name = "Diabetes mellitus type 2", .icd10 = "E119", .status = "active"});
    library.add(ConditionRow{.docID = "old", .name = "Diabetes", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].name, "NIDDM");
    EXPECT_EQ(result[0].icd10, "E11.9");
    EXPECT_EQ(result[0].mentions, 2);
    // The group compares by {niddm}, so the plain diabetes mention starts its own.
    EXPECT_EQ(result[1].name, "Diabetes");
}

TEST_F(ConditionList, TypeTwoDiabetesNamesTheDiabetesGroup) {
    document("a", "2024-02-01");
    document("b", "2024-01-01");
    document("c", "2023-12-01");
    document("d", "2023-11-01");
    // The newest and shortest wording would normally give the name, but the one that states type 2
    // is preferred. The nephropathy row joins because its words include "diabetes"; retinopathy
    // stays out because "diabetic" is a different word.
    library.add(ConditionRow{.docID = "a", .name = "Diabetes", .status = "active"});
    library.add(ConditionRow{.docID = "b", .name = "Type 2 diabetes mellitus", .status = "active"});
    library.add(ConditionRow{.docID = "c", .name = "Diabetic retinopathy", .status = "active"});
    library.add(ConditionRow{.docID = "d", .name = "Diabetes mellitus with nephropathy", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].name, "Type 2 diabetes mellitus");
    EXPECT_EQ(result[0].mentions, 3);
    EXPECT_EQ(result[1].name, "Diabetic retinopathy");
}

TEST_F(ConditionList, SidesStayApartUnlessTheCodeIsShared) {
    document("a", "2024-02-01");
    document("b", "2024-01-01");
    library.add(ConditionRow{.docID = "a", .name = "Left knee arthrosis", .status = "active"});
    library.add(ConditionRow{.docID = "b", .name = "Right knee arthrosis", .status = "active"});
    // The word sets differ in "left" and "right", and neither contains the other, so they remain
    // two conditions.
    EXPECT_EQ(list().size(), 2u);

    // A second library is needed because the fixture already holds the uncoded rows. Here M170
    // becomes M17.0, the shared code outweighs the sides, and the newer left knee gives the name.
    FixtureLibrary coded;
    coded.add(DocumentRow{.id = "a", .path = "a.pdf", .date = "2024-02-01"});
    coded.add(DocumentRow{.id = "b", .path = "b.pdf", .date = "2024-01-01"});
    coded.add(ConditionRow{.docID = "a", .name = "Left knee arthrosis", .icd10 = "M17.0", .status = "active"});
    coded.add(ConditionRow{.docID = "b", .name = "Right knee arthrosis", .icd10 = "M170", .status = "active"});
    const auto merged = conditions(coded.db(), today);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].name, "Left knee arthrosis");
}

TEST_F(ConditionList, SynonymsAndRegions) {
    document("a", "2024-02-01");
    document("b", "2024-01-01");
    document("c", "2023-12-01");
    library.add(ConditionRow{.docID = "a", .name = "Nicotine dependence", .status = "active"});
    library.add(ConditionRow{.docID = "b", .name = "Smoker", .status = "active"});
    library.add(ConditionRow{.docID = "c", .name = "Tobacco use", .status = "active"});
    library.add(ConditionRow{.docID = "c", .name = "Partial supraspinatus tear, right", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    // All three wordings reduce to {tobacco}; "Smoker" is shown because it is the shortest,
    // although it is not the newest.
    EXPECT_EQ(result[0].name, "Smoker");
    EXPECT_EQ(result[0].mentions, 3);
    EXPECT_EQ(result[1].region, "Right shoulder");
}

TEST_F(ConditionList, MessagesNameOnlyWhenNothingElseDoes) {
    // The path is what makes these two documents messages. The capital .TXT checks that the
    // extension is matched without regard to case.
    document("mail1", "2024-03-01", "Mail/2024-03-01 - Re kontrola.txt");
    document("mail2", "2024-02-01", "Mail/2024-02-01 - Lab.TXT");
    document("report", "2023-01-01");
    library.add(ConditionRow{.docID = "mail1", .name = "Chronic gout", .status = "active"});
    library.add(ConditionRow{.docID = "report", .name = "Gout, chronic tophaceous", .status = "active"});
    library.add(ConditionRow{.docID = "mail1", .name = "Insomnia", .status = "active"});
    library.add(ConditionRow{.docID = "mail2", .name = "Chronic insomnia", .status = "active"});
    library.add(ConditionRow{.docID = "mail2", .name = "Iron deficiency", .icd10 = "E61.1", .status = "active"});
    const auto result = list();
    // The report's wording wins over the shorter one of the message.
    const Condition* gout = named(result, "Gout, chronic tophaceous");
    ASSERT_NE(gout, nullptr);
    EXPECT_EQ(gout->mentions, 2);
    EXPECT_FALSE(gout->messagesOnly);
    const Condition* insomnia = named(result, "Insomnia");
    ASSERT_NE(insomnia, nullptr);
    // Both mentions come from messages and neither has a code, which is what sets the flag. For
    // gout, one mention in a report is enough to clear it.
    EXPECT_TRUE(insomnia->messagesOnly);
    EXPECT_EQ(insomnia->mentions, 2);
    const Condition* iron = named(result, "Iron deficiency");
    ASSERT_NE(iron, nullptr);
    EXPECT_FALSE(iron->messagesOnly);  // a coded message mention
}

// The flag needs more than a message as the sole source: a mention from 2020 is too old to count
// as active, and the condition is then not marked as resting on messages.
TEST_F(ConditionList, OldMessagesAreNotMessagesOnly) {
    document("mail", "2020-03-01", "Mail/2020-03-01 - Re.txt");
    library.add(ConditionRow{.docID = "mail", .name = "Insomnia", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(result[0].messagesOnly);
    EXPECT_FALSE(result[0].isActive);
    EXPECT_EQ(result[0].name, "Insomnia");
}

TEST_F(ConditionList, ActivityDependsOnStatusAndRecency) {
    document("old", "2021-05-10");
    document("week", "2024-06-08");
    document("month", "2024-05-15");
    // Three years before today, so an "active" status no longer makes the condition active.
    // Bronchitis is the opposite case: a week old, but resolved.
    library.add(ConditionRow{.docID = "old", .name = "Gastritis", .status = "active"});
    library.add(ConditionRow{.docID = "week", .name = "Bronchitis", .status = "resolved"});
    library.add(ConditionRow{.docID = "month", .name = "Sleep apnoea", .status = "suspected"});
    library.add(ConditionRow{.docID = "month", .name = "Vertigo"});
    const auto result = list();
    ASSERT_EQ(result.size(), 4u);
    EXPECT_FALSE(named(result, "Gastritis")->isActive);
    EXPECT_FALSE(named(result, "Bronchitis")->isActive);
    EXPECT_TRUE(named(result, "Sleep apnoea")->isActive);
    // A missing status becomes "unknown" on the condition, while the mention keeps the empty text
    // it was stored with.
    EXPECT_EQ(named(result, "Vertigo")->status, "unknown");
    EXPECT_EQ(named(result, "Vertigo")->mentionList[0].status, "");
    EXPECT_EQ(result[0].name, "Sleep apnoea");  // active first
}

TEST_F(ConditionList, EqualWeightsOrderByLastDate) {
    // Document a is dated 2024-01-01 and the other three 2024-02-01, so asthma was last seen
    // before the allergy of 1 March.
    for (const char* id : {"a", "b", "c", "d"}) document(id, std::string("2024-0") + (id[0] == 'a' ? "1" : "2") + "-01");
    document("allergy", "2024-03-01");
    for (const char* id : {"a", "b", "c", "d"}) {
        library.add(ConditionRow{.docID = id, .name = "Asthma", .icd10 = "J45", .status = "active"});
    }
    // Second mentions in a and b must not add weight. Asthma then gets 4 × 3 + 3 for its code =
    // 15, and the allergy 3 + 12 = 15, which forces the tie that the last date has to break.
    library.add(ConditionRow{.docID = "a", .name = "Asthma", .icd10 = "J45", .status = "active"});
    library.add(ConditionRow{.docID = "b", .name = "Asthma", .icd10 = "J45", .status = "active"});
    library.add(ConditionRow{.docID = "allergy", .name = "Food allergy", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].weight, 15);
    EXPECT_EQ(result[1].weight, 15);
    EXPECT_EQ(result[0].name, "Food allergy");
    EXPECT_EQ(result[1].name, "Asthma");
}

TEST_F(ConditionList, VisitDatesOnsetAndOtherPeople) {
    document("report", "2022-05-10");
    // The visit covers pages 2 and 3 and is dated before the document. Asthma and eczema on those
    // pages take 2022-03-01, while psoriasis on page 5 falls back to the document's 2022-05-10.
    library.add(test::EventRow{.docID = "report", .date = "2022-03-01", .pageStart = 2, .pageEnd = 3});
    library.add(ConditionRow{.docID = "report", .name = "Asthma", .status = "active", .date = "2015", .page = 2});
    library.add(ConditionRow{.docID = "report", .name = "Eczema", .status = "active", .date = "2022", .page = 3});
    library.add(ConditionRow{.docID = "report", .name = "Psoriasis", .status = "active", .page = 5});
    // A document about another person adds nothing to the list, so migraine must not appear.
    library.add(DocumentRow{.id = "wife", .path = "wife.pdf", .date = "2024-01-01", .aboutOther = "wife"});
    library.add(ConditionRow{.docID = "wife", .name = "Migraine", .status = "active"});
    const auto result = conditions(library.db(), localTime(2024, 1, 1));
    ASSERT_EQ(result.size(), 3u);
    const Condition* asthma = named(result, "Asthma");
    EXPECT_EQ(asthma->lastDate, "2022-03-01");
    EXPECT_EQ(asthma->mentionList[0].visitDate, "2022-03-01");
    EXPECT_EQ(asthma->onset, "2015");
    EXPECT_EQ(asthma->mentionList[0].onset, "2015");
    EXPECT_EQ(asthma->firstDate, "2015");
    const Condition* eczema = named(result, "Eczema");
    // The stated year 2022 contains the visit itself and so tells nothing about an earlier onset,
    // but firstDate still uses it.
    EXPECT_EQ(eczema->onset, std::nullopt);
    EXPECT_EQ(eczema->firstDate, "2022");
    EXPECT_EQ(named(result, "Psoriasis")->lastDate, "2022-05-10");
    EXPECT_EQ(named(result, "Migraine"), nullptr);
}

TEST_F(ConditionList, NamelessRowJoinsOnlyThroughItsCode) {
    document("a", "2024-03-01");
    document("b", "2024-02-01");
    document("c", "2024-01-01");
    library.add(ConditionRow{.docID = "a", .name = "Gastroesophageal reflux", .icd10 = "K21.9", .status = "active"});
    // K219 is normalised to K21.9, which is the one link this row has to the group, as its name
    // yields no words.
    library.add(ConditionRow{.docID = "b", .name = "", .icd10 = "K219", .status = "active"});
    // Has the same words as the first row in another order; they are compared as a set, so the
    // order does not matter.
    library.add(ConditionRow{.docID = "c", .name = "Reflux gastroesophageal", .status = "active"});
    library.add(ConditionRow{.docID = "c", .name = "", .status = "active"});
    const auto result = list();
    ASSERT_EQ(result.size(), 2u);
    // The nameless coded row must not wipe the group's words, or the last mention would split off.
    EXPECT_EQ(result[0].mentions, 3);
    // The row with neither name nor code has nothing to join by and stays as a condition of its
    // own with an empty name.
    EXPECT_EQ(result[1].name, "");
}

TEST_F(ConditionList, FailingQueryGivesAnEmptyList) {
    library.db().execute("DROP TABLE conditions");
    // A failed read yields an empty list, not an exception.
    EXPECT_TRUE(list().empty());
}

}  // namespace
}  // namespace zelt::Clinical
