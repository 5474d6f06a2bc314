/*
 * Pins the exact wording of the strings on the summary page and the rules for what gets a line at
 * all. Plain values go in and finished text comes out, with no layout or fonts involved;
 * paragraphs without content come back as an empty optional, so the caller can leave the block
 * out. The last test covers the weights, estimates of how many lines a text takes, which
 * leftColumnCount uses to divide a list between two columns.
 */
#include <gtest/gtest.h>

#include "Zeltara/VisitSummary/SummaryPageTexts.hpp"

namespace zeltara::visitsummary {
namespace {

using zelt::Clinical::Medication;
using zelt::Clinical::Source;
using zelt::VisitSummary;

// Fills only the fields that doseText needs; tests of other paragraphs add lastDate and source
// themselves.
Medication medication(std::string name, std::string detail, std::string status,
                      std::optional<std::string> detailDate = std::nullopt) {
    Medication m;
    m.name = std::move(name);
    m.detail = std::move(detail);
    m.status = std::move(status);
    m.detailDate = std::move(detailDate);
    return m;
}

TEST(SummaryPageTexts, ProfileAndPreparedLines) {
    EXPECT_EQ(profileLine({}), "Prepared from my own medical documents");
    // The ISO date is rewritten inside its part, and the parts are joined by a middle dot with two
    // spaces on either side.
    EXPECT_EQ(profileLine({"Born 1980-03-05", "Female", "Blood type A+"}),
              "Born 5 Mar 1980  \u00B7  Female  \u00B7  Blood type A+");
    EXPECT_EQ(preparedText("2026-12-10"), "Prepared 10 Dec 2026");
}

TEST(SummaryPageTexts, DoseTextCarriesTheBorrowedDateAndANonCurrentStatus) {
    // The status is compared exactly: "current" adds nothing, while "Current" counts as a
    // different status and is printed. An empty dose is replaced by a sentence, and a status still
    // follows it.
    struct Case {
        Medication m;
        const char* expected;
    } cases[] = {
        {medication("A", "", "current"), "dose not stated in the document"},
        {medication("A", "10 mg", "current"), "10 mg"},
        {medication("A", "10 mg", "current", "2025-03-01"), "10 mg (as of 1 Mar 2025)"},
        {medication("A", "", "paused"), "dose not stated in the document \u2014 paused"},
        {medication("A", "5 mg", "Current"), "5 mg \u2014 Current"},
    };
    for (const Case& c : cases) EXPECT_EQ(doseText(c.m), c.expected) << c.expected;
}

TEST(SummaryPageTexts, ResultValueMarksOnlyTheThreeFlagsAndShowsThePrevious) {
    VisitSummary::Result result{.name = "HbA1c", .value = "6.1", .unit = "%"};
    EXPECT_EQ(resultValueText(result), "6.1 %");
    result.unit = "";
    EXPECT_EQ(resultValueText(result), "6.1 ") << "an empty unit keeps its space";
    result.unit = "%";
    // None of these three earns a mark: "High" fails on its capital letter, the other two are not
    // flags the page marks.
    for (const char* flag : {"High", "normal", "borderline"}) {
        result.flag = flag;
        EXPECT_EQ(resultValueText(result), "6.1 %") << flag;
    }
    result.flag = "high";
    result.previous = "5.8";
    // A date without a day keeps that precision and prints as "Mar 2025"; with no date at all the
    // text says "Undated".
    result.previousDate = "2025-03";
    EXPECT_EQ(resultValueText(result), "6.1 % \u2691 high  (5.8, Mar 2025)");
    result.previousDate.reset();
    EXPECT_EQ(resultValueText(result), "6.1 % \u2691 high  (5.8, Undated)");
}

TEST(SummaryPageTexts, ParagraphsAppearOnlyWithItems) {
    EXPECT_FALSE(stoppedParagraph({}, {}));
    EXPECT_FALSE(suppliesParagraph({}));
    EXPECT_FALSE(alsoNotedParagraph({}));
    EXPECT_FALSE(raisedParagraph({}));

    Medication printed = medication("Metformin", "500 mg", "stopped");
    printed.lastDate = "2026-05-02";
    printed.source = Source{.title = "Letter"};
    Medication untitled = medication("Ramipril", "", "stopped");
    untitled.lastDate = "2026-02";
    untitled.source = Source{.title = ""};
    // Source numbers are positions counted from one: "Letter" is at index 1 and prints as [2]. A
    // source with an empty title gets no number.
    const std::vector<Source> sources{Source{.title = "Other"}, Source{.title = "Letter"}};
    EXPECT_EQ(stoppedParagraph({printed, untitled}, sources),
              "Stopped in the past 12 months: Metformin 500 mg, 2 May 2026 [2]; Ramipril, Feb 2026");

    // Here the dose goes in brackets, unlike in the stopped paragraph, and an empty dose leaves no
    // empty brackets behind.
    EXPECT_EQ(suppliesParagraph({medication("Lancets", "", "current"), medication("Vitamin D", "1000 IU", "current")}),
              "Supplies and supplements: Lancets; Vitamin D (1000 IU)");

    std::vector<zelt::VisitSummaryPage::ConditionLine> cut(2);
    cut[0].title = "Gout";
    // The first letter is lowered as a character, not as a byte: É takes two bytes in UTF-8, which
    // a byte-wise conversion would miss.
    cut[1].title = "Éczema";
    EXPECT_EQ(alsoNotedParagraph(cut), "Also noted: gout; éczema");

    // Five go in and four come out. The dates rise with the index, so the paragraph keeps the
    // first four as given and drops the latest, "Cough 4".
    std::vector<zelt::Clinical::Condition> raised(5);
    for (std::size_t i = 0; i < raised.size(); ++i) {
        raised[i].name = "Cough " + std::to_string(i);
        raised[i].lastDate = "2026-0" + std::to_string(i + 1) + "-10";
    }
    EXPECT_EQ(raisedParagraph(raised), "Raised in messages, past 12 months (not diagnoses): cough 0, 10 Jan 2026; "
                                       "cough 1, 10 Feb 2026; cough 2, 10 Mar 2026; cough 3, 10 Apr 2026");
}

TEST(SummaryPageTexts, MoreLineSourcesAndPlannedItems) {
    EXPECT_FALSE(moreText(0));
    // A negative count gives no line either, so a caller may pass total minus shown without
    // checking it first.
    EXPECT_FALSE(moreText(-2));
    EXPECT_EQ(moreText(1), "+ 1 more in the app");

    const std::vector<Source> sources{Source{.title = "Lab report"}, Source{.title = "Letter"}};
    EXPECT_EQ(sourcesParagraph(sources), "[1] Lab report    [2] Letter");
    EXPECT_EQ(sourcesParagraph({}), "");
    EXPECT_EQ(sourcesAccessibleText(sources), "Sources: 1, Lab report; 2, Letter");

    // Only dates with a day qualify, so "2027-01" and "2027" are skipped. Of the four left, the
    // first three are kept in their order and "d" is dropped.
    const std::vector<VisitSummary::Dated> upcoming{
        {"2027-01", "month only", {}}, {"2027-01-05", "a", {}}, {"2027", "year", {}},
        {"2027-02-01", "b", {}},       {"2027-03-01", "c", {}}, {"2027-04-01", "d", {}}};
    const auto planned = plannedItems(upcoming);
    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].title, "a");
    EXPECT_EQ(planned[2].title, "c");
    EXPECT_TRUE(plannedItems({{"2027-01", "month only", {}}}).empty());
}

TEST(SummaryPageTexts, ColumnSplitBalancesWeights) {
    // Without weights the left column takes the larger half: 5 gives 3. With weights the split
    // with the smallest difference wins: {1, 1, 1, 5} splits after three, 3 against 5. On a tie
    // the left column stays shorter: {1, 2, 1} could be 1 against 3 or 3 against 1, and gives 1.
    struct Case {
        std::size_t count;
        std::vector<int> weights;
        std::size_t left;
    } cases[] = {
        {0, {}, 0},           {1, {}, 1},          {5, {}, 3},           {4, {}, 2},
        {4, {1, 1, 1, 5}, 3}, {4, {1, 1, 1, 1}, 2}, {1, {7}, 1},          {3, {5, 1, 1}, 1},
        {2, {1, 1}, 1},       {3, {1, 2, 1}, 1},    {4, {3, 1, 1, 1}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(leftColumnCount(c.count, c.weights), c.left) << c.count;

    // A line holds 38 characters, and an empty text still takes one line.
    EXPECT_EQ(textWeight(""), 1);
    EXPECT_EQ(textWeight(std::string(38, 'x')), 1);
    EXPECT_EQ(textWeight(std::string(39, 'x')), 2);
    // Characters, not bytes: 38 accented letters are one line.
    std::string accented;
    // Each é is two bytes in UTF-8, so counting bytes would give 76 and a weight of 2.
    for (int i = 0; i < 38; ++i) accented += "\u00E9";
    EXPECT_EQ(textWeight(accented), 1);

    zelt::VisitSummaryPage::ConditionLine line;
    line.title = std::string(20, 'a');
    line.detail = std::string(17, 'b');  // 20 + 2 + 17 = 39
    EXPECT_EQ(conditionWeight(line), 2);
    VisitSummary::Result result{.name = "LDL", .value = "3.1", .unit = "mmol/l"};  // 4 separating spaces
    // 3 + 3 + 6 characters and 4 spaces make 16, well within one line.
    EXPECT_EQ(resultWeight(result), 1);
    result.previous = std::string(20, '9');
    result.previousDate = "2025-01-01";
    // The previous value alone brings 16 to 36, still one line, so the weight of 2 shows that more
    // than its own characters is counted.
    EXPECT_EQ(resultWeight(result), 2);
}

}  // namespace
}  // namespace zeltara::visitsummary
