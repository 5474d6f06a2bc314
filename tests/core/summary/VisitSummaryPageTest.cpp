// Density levels, printed condition lines and the numbered sources of the one-page summary.

#include <gtest/gtest.h>

#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt {
namespace {

using Clinical::Condition;
using Clinical::Source;
using Level = VisitSummaryPage::Level;

// The fixed present for the tests that depend on age; "first noted" texts are worked out against
// it.
const Date now = test::localTime(2024, 6, 15, 10, 0);

Source document(const std::string& id, const std::string& title) { return Source{.title = title, .docID = id}; }

// Uses the id as the name too, with status "active" and no source unless one is given. Tests that
// need several conditions of one name set the name afterwards.
Condition condition(const std::string& id, std::optional<std::string> region, std::optional<std::string> lastDate,
                    const Source& source = {}) {
    return Condition{.id = id, .name = id, .status = "active", .lastDate = std::move(lastDate), .source = source,
                     .region = std::move(region)};
}

TEST(VisitSummaryPageLevels, TheTwentyTwoLevelsInOrder) {
    const auto& levels = VisitSummaryPage::levels();
    ASSERT_EQ(levels.size(), 22u);
    // A sample by index, not the full list of 22.
    const std::vector<std::pair<std::size_t, Level>> rows{
        {0, {900, 40, 6, 10, true, true}},    {1, {520, 40, 6, 8, true, true}},   {3, {170, 40, 6, 5, true, true}},
        {4, {260, 40, 6, 5, false, true}},    {6, {170, 40, 6, 3.5, false, true}}, {13, {170, 8, 6, 3.5, false, true}},
        {14, {170, 13, 5, 3.5, false, true}}, {19, {170, 6, 3, 3.5, false, true}}, {20, {170, 8, 4, 3.5, false, false}},
        {21, {170, 6, 3, 3, false, false}},
    };
    for (const auto& [index, level] : rows) EXPECT_EQ(levels[index], level) << index;
    // A level past the end is clamped to the last one, index 21, instead of reading beyond the
    // list.
    EXPECT_EQ(VisitSummaryPage{.level = 25}.currentLevel(), levels[21]);
}

TEST(VisitSummaryPageConditions, ThreeFindingsOfOneRegionMergeIntoOneLine) {
    VisitSummaryPage page{.now = now};
    auto effusion = condition("Left knee effusion", "Left knee", "2024-01-10", document("a", "MRI"));
    auto pain = condition("Left-sided knee pain; swelling", "Left knee", "2024-03-02", document("b", "Orthopedics"));
    // Shares its date with the pain entry on purpose, to create a tie for the newest member.
    auto tear = condition("Meniscus tear", "Left knee", "2024-03-02", document("c", "Later note"));
    tear.status = "suspected";
    tear.icd10 = "M23.2";
    auto shoulderA = condition("Right shoulder bursitis", "Right shoulder", "2023-01-01");
    auto shoulderB = condition("Right shoulder impingement", "Right shoulder", "2023-02-01");
    // The knee findings are scattered among the others, so merging has to gather them by region
    // and not by adjacency. The shoulder has two findings, one short of what a merge takes.
    page.summary.conditions = {condition("Asthma", std::nullopt, "2024-02-02"), effusion, shoulderA, pain, shoulderB,
                               tear};

    const auto lines = page.conditionLines(true);
    std::vector<std::string> titles;
    for (const auto& line : lines) titles.push_back(line.title);
    // The merged line stands where its first member stood, second after Asthma. The two shoulder
    // findings keep lines of their own.
    EXPECT_EQ(titles, (std::vector<std::string>{"Asthma", "Left knee \u2014 3 findings", "Right shoulder bursitis",
                                                "Right shoulder impingement"}));
    const auto& knee = lines[1];
    EXPECT_EQ(knee.id, "region-Left knee");
    // Members follow in list order. The side is cut because the title already gives it, the first
    // letter is lowered, a semicolon inside a name becomes a dash so that it cannot be taken for
    // the separator between members, and the suspected mark and the code are appended.
    EXPECT_EQ(knee.detail, "knee effusion; knee pain \u2014 swelling; meniscus tear (suspected) [M23.2]");
    // The newest of the members' dates, 2024-03-02, which pain and tear share; pain comes first in
    // the list, so its document "b" is cited.
    EXPECT_EQ(knee.date, "2024-03-02");
    // The first of the newest members is cited.
    EXPECT_EQ(knee.source.docID, "b");
}

TEST(VisitSummaryPageConditions, RegionTextsKeepWhatIsNotTheSide) {
    struct Case {
        std::string region;
        std::string name;
        std::string status;
        std::string expected;
    };
    // The side is cut only as a word at the start, so "Bright" keeps its "right" and just loses
    // its capital. "Kidneys" names no side, so "Left" stays in the finding. The suspected mark is
    // left off when the name already says "probable", and the status is compared with its exact
    // case, so "Suspected" adds no mark.
    const std::vector<Case> cases{
        {"Right hip", "Right hip bursitis", "active", "hip bursitis"},
        {"Right hip", "Right-Sided hip pain;stiffness", "active", "hip pain \u2014 stiffness"},
        {"Right hip", "Bright lesion", "suspected", "bright lesion (suspected)"},
        {"Right hip", "Probable labral tear", "suspected", "probable labral tear"},
        {"Right hip", "Hip effusion", "Suspected", "hip effusion"},
        {"Kidneys", "Left kidney cyst", "active", "left kidney cyst"},
    };
    for (const auto& c : cases) {
        VisitSummaryPage page;
        // Three copies with separate ids are the fewest that merge into a region line, which is
        // where these texts appear.
        for (int i = 0; i < 3; ++i) {
            auto member = condition(c.name + std::to_string(i), c.region, "2024-01-01");
            member.name = c.name;
            member.status = c.status;
            page.summary.conditions.push_back(member);
        }
        const auto lines = page.conditionLines(true);
        ASSERT_EQ(lines.size(), 1u);
        // The three equal members are not collapsed; their texts are joined with "; ".
        EXPECT_EQ(lines[0].detail, c.expected + "; " + c.expected + "; " + c.expected) << c.name;
    }
}

TEST(VisitSummaryPageConditions, DateAnnotations) {
    struct Case {
        std::optional<std::string> onset;
        std::optional<std::string> first;
        std::optional<std::string> last;
        std::optional<std::string> since;
    };
    // Three years before 15 June 2024 fall in 2021: earlier first mentions show their year.
    const std::vector<Case> cases{
        {"2019-04", "2018-01-01", "2024-01-01", "since Apr 2019"},
        {"2019-04-03", std::nullopt, std::nullopt, "since 3 Apr 2019"},
        {"2019", std::nullopt, std::nullopt, "since 2019"},
        {std::nullopt, "2019-03-01", "2024-01-01", "first noted 2019"},
        {std::nullopt, "2022-03-15", "2024", "first noted Mar 2022"},
        {std::nullopt, "2021-08", "2024-01-01", "first noted Aug 2021"},
        {std::nullopt, "2022", "2024-01-01", "first noted 2022"},
        {std::nullopt, "2024-01-01", "2024-01-01", std::nullopt},
        {std::nullopt, "2024-01-01", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, "2024-01-01", std::nullopt},
    };
    for (const auto& c : cases) {
        Condition item = condition("x", std::nullopt, c.last);
        item.onset = c.onset;
        item.firstMentioned = c.first;
        // An empty optional stands for no annotation, which is different from an empty text.
        EXPECT_EQ(VisitSummaryPage::since(item, now), c.since) << c.onset.value_or("-") << " " << c.first.value_or("-");
    }
}

TEST(VisitSummaryPageConditions, OrdinaryLineDetails) {
    Condition coded = condition("Gout", std::nullopt, "2024-01-01");
    coded.icd10 = "M10.9";
    coded.status = "suspected";
    coded.firstMentioned = "2019-05-01";
    Condition since = condition("Asthma", std::nullopt, "2024-01-01");
    since.onset = "2019-04";
    // The capital S keeps this status out of the detail line, as the expected texts below show.
    since.status = "Suspected";
    VisitSummaryPage page{.now = now};
    page.summary.conditions = {coded, since};

    const auto loose = page.conditionLines(true);
    // The parts come in a fixed order: code, status, then the date note, joined by a middle dot.
    EXPECT_EQ(loose[0].detail, "M10.9 \u00B7 suspected \u00B7 first noted 2019");
    EXPECT_EQ(loose[1].detail, "since Apr 2019");
    // With false the "first noted" note is dropped to save room, while a known onset stays.
    const auto dense = page.conditionLines(false);
    EXPECT_EQ(dense[0].detail, "M10.9 \u00B7 suspected");
    EXPECT_EQ(dense[1].detail, "since Apr 2019");
    EXPECT_EQ(dense[0].id, "Gout");
    EXPECT_EQ(dense[0].date, "2024-01-01");
}

class VisitSummaryPageSources : public ::testing::Test {
protected:
    VisitSummaryPage page{.now = now};

    // Flattens the sources to "title/docID", with "-" for a missing id, so both number order and
    // identity can be compared at once.
    std::vector<std::string> printed(const Level& level) {
        std::vector<std::string> list;
        for (const auto& source : page.printedSources(level)) list.push_back(source.title + "/" + source.docID.value_or("-"));
        return list;
    }
};

TEST_F(VisitSummaryPageSources, ASourceKeepsTheNumberOfItsFirstUse) {
    const Source letter = document("m", "Cardiology letter");
    // The medication and the first result share this letter, so it is listed once and keeps number
    // 1.
    page.summary.medications = {Clinical::Medication{.name = "Concor", .source = letter}};
    page.summary.results = {
        VisitSummary::Result{.name = "LDL cholesterol", .source = letter},
        VisitSummary::Result{.name = "Weight", .source = {.title = "Apple Health"}},
        VisitSummary::Result{.name = "BMI", .source = {.title = "Apple Health"}},
        VisitSummary::Result{.name = "HbA1c", .source = {.title = "", .docID = "u", .page = 1}},
    };
    const auto sources = page.printedSources(VisitSummaryPage::levels()[0]);
    // Weight and BMI have no document id and are matched by title, which gives them one shared
    // number. The HbA1c source has an id but an empty title and is not listed.
    EXPECT_EQ(printed(VisitSummaryPage::levels()[0]),
              (std::vector<std::string>{"Cardiology letter/m", "Apple Health/-"}));
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[0].source, sources), "[1]");
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[2].source, sources), "[2]");
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[3].source, sources), "");
    EXPECT_EQ(VisitSummaryPage::ref(std::nullopt, sources), "");
    // A source that was not printed gets an empty reference instead of a number that leads
    // nowhere.
    EXPECT_EQ(VisitSummaryPage::ref(document("z", "Unprinted"), sources), "");
}

TEST_F(VisitSummaryPageSources, TwoDocumentsWithOneTitleGetTwoNumbers) {
    page.summary.results = {
        VisitSummary::Result{.name = "HbA1c", .source = document("lab1", "Lab results")},
        VisitSummary::Result{.name = "ALT", .source = document("lab2", "Lab results")},
        VisitSummary::Result{.name = "GGT", .source = {.title = "Lab results", .docID = "lab1", .page = 2}},
    };
    const auto sources = page.printedSources(VisitSummaryPage::levels()[0]);
    EXPECT_EQ(printed(VisitSummaryPage::levels()[0]), (std::vector<std::string>{"Lab results/lab1", "Lab results/lab2"}));
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[0].source, sources), "[1]");
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[1].source, sources), "[2]");
    EXPECT_EQ(VisitSummaryPage::ref(page.summary.results[2].source, sources), "[1]");
    page.level = 3;
    EXPECT_EQ(page.printedDocumentIDs(), (std::vector<std::string>{"lab1", "lab2"}));
}

TEST_F(VisitSummaryPageSources, TheLevelChoosesWhatIsCited) {
    // Six visits, dated January to June 2024, so that the limit of the densest level cuts some
    // off.
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        page.summary.encounters.push_back({.date = "2024-0" + n + "-01", .title = "Visit", .source = document("e" + n, "Visit " + n)});
    }
    // The first date has no day, and that entry is not cited at the densest level: p1 to p3 are
    // taken, and p4 falls beyond three.
    page.summary.upcoming = {
        {.date = "2024-07", .title = "Partial", .source = document("p0", "Plan 0")},
        {.date = "2024-07-01", .title = "A", .source = document("p1", "Plan 1")},
        {.date = "2024-08-01", .title = "B", .source = document("p2", "Plan 2")},
        {.date = "2024-09-01", .title = "C", .source = document("p3", "Plan 3")},
        {.date = "2024-10-01", .title = "D", .source = document("p4", "Plan 4")},
    };
    for (int i = 1; i <= 8; ++i) {
        page.summary.conditions.push_back(condition("c" + std::to_string(i), std::nullopt, "2024-01-01",
                                                    document("c" + std::to_string(i), "Condition " + std::to_string(i))));
    }
    // Three findings of one region become one line, which cites its newest member, r3 of March.
    for (int i = 1; i <= 3; ++i) {
        page.summary.conditions.push_back(condition("r" + std::to_string(i), "Neck", "2024-0" + std::to_string(i) + "-01",
                                                    document("r" + std::to_string(i), "Region " + std::to_string(i))));
    }
    // i2 has no source but still takes one of the three imaging places, so i4 is not cited and two
    // imaging ids remain.
    page.summary.imaging = {{.id = "i1", .title = "A", .source = document("i1", "Imaging 1")},
                            {.id = "i2", .title = "B"},
                            {.id = "i3", .title = "C", .source = document("i3", "Imaging 3")},
                            {.id = "i4", .title = "D", .source = document("i4", "Imaging 4")}};
    page.level = 25;  // beyond the list: the densest level, 6 conditions and 3 visits
    // Sources come in the order visits, plans, conditions, imaging. The merged neck line is cited
    // in addition to the six single conditions.
    EXPECT_EQ(page.printedDocumentIDs(),
              (std::vector<std::string>{"e1", "e2", "e3", "p1", "p2", "p3", "c1", "c2", "c3", "c4", "c5", "c6", "r3", "i1",
                                        "i3"}));
    // The densest level cites 3 + 3 + 7 + 2 = 15 sources. The roomiest adds the other three visits
    // and conditions c7 and c8, which makes 20.
    EXPECT_EQ(page.printedSources(VisitSummaryPage::levels()[0]).size(), 20u);
}

}  // namespace
}  // namespace zelt
