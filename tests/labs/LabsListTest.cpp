/*
 * Checks the functions behind the lab list: which rows a search and a list filter keep, how the
 * kept rows fall into sorted, foldable sections, and the texts and sparkline of a single row. Rows
 * are built with analyte(), and the result of visibleRows() goes into sections(), which takes the
 * same search and list filter again because folding depends on them. Names are compared in order,
 * so the order of rows is checked as well as their presence.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Zeltara/Labs/AnalyteRowTexts.hpp"
#include "Zeltara/Labs/LabsList.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "tests/labs/LabsSamples.hpp"

namespace zeltara::labs::test {
namespace {

using ::testing::ElementsAre;

// The rows are borrowed pointers, read only during the call; the copied names can outlive them and
// compare directly with string lists.
std::vector<std::string> names(const std::vector<const Analyte*>& rows) {
    std::vector<std::string> out;
    for (const Analyte* row : rows) out.push_back(row->name);
    return out;
}

// The rows stand in name order and lie on both sides of the rules: numeric counts of 0 and 1 next
// to 5 and 10, and the flags "high", "low" and "abnormal" next to "HIGH" and "H".
std::vector<Analyte> sample() {
    return {analyte("ECG recordings", 0, 4, std::nullopt, "ecg"),
            analyte("HDL cholesterol", 10, 10),
            analyte("HbA1c", 5, 5, "high"),
            analyte("LDL cholesterol", 10, 12, "HIGH"),
            analyte("Total cholesterol", 1, 1, "H"),
            analyte("Triglycerides", 10, 12, "low"),
            analyte("Urine protein", 0, 3, "abnormal")};
}

TEST(LabsList, SearchAndListFilterKeepRows) {
    const std::vector<Analyte> rows = sample();
    struct Case {
        std::string filter, listFilter;
        std::vector<std::string> kept;
    };
    // The kept names stay in the order of sample(), so filtering must not reorder. Search and list
    // filter both have to match: "chol" finds three rows, but their flags are none, "HIGH" and
    // "H", so "flagged" leaves nothing.
    const std::vector<Case> cases{
        // A category's title matches too, in any case.
        {"LIPIDS", "all", {"HDL cholesterol", "LDL cholesterol", "Total cholesterol", "Triglycerides"}},
        {"hba", "all", {"HbA1c"}},
        // Only the exact lower-case words flag a row.
        {"", "flagged", {"HbA1c", "Triglycerides", "Urine protein"}},
        // At least two numeric values, never an Apple Health record row.
        {"", "charted", {"HDL cholesterol", "HbA1c", "LDL cholesterol", "Triglycerides"}},
        {"chol", "flagged", {}},
        {"", "something else", {}},
        // The text as typed: a trailing blank is part of the search.
        {"hdl ", "all", {"HDL cholesterol"}},
        {"ldl  ", "all", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(visibleRows(rows, c.filter, c.listFilter)), c.kept) << c.filter << " / " << c.listFilter;
    }
}

TEST(LabsList, SectionsSortByValuesThenReadingsAndFoldOnlyWithoutSearch) {
    // HDL cholesterol ties with two other lipids at 5 values but has 7 readings against their 9,
    // so it comes last although its name sorts before Lipoprotein(a).
    std::vector<Analyte> rows{analyte("Apolipoprotein B", 5, 9), analyte("HDL cholesterol", 5, 7),
                              analyte("LDL cholesterol", 10, 10), analyte("Lipoprotein(a)", 5, 9),
                              analyte("Urine protein", 0, 3), analyte("Zinc", 1, 1, "high")};
    const auto visible = visibleRows(rows, "", "all");
    const auto shown = sections(visible, initialCollapsed(), "", "all");
    // Stops the test on a wrong count, since the indexes below would run past the end of a shorter
    // vector.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].category, LabCategory::lipids);
    // Ten values before five; equal values: more readings first; then name order.
    EXPECT_THAT(names(shown[0].rows), ElementsAre("LDL cholesterol", "Apolipoprotein B", "Lipoprotein(a)", "HDL cholesterol"));
    EXPECT_FALSE(shown[0].folded);
    EXPECT_EQ(shown[1].category, LabCategory::urine);
    EXPECT_TRUE(shown[1].folded);
    EXPECT_EQ(shown[2].category, LabCategory::other);
    EXPECT_TRUE(shown[2].folded);
    // The flagged row, Zinc, is counted although its section is folded.
    EXPECT_EQ(shown[2].flagged, 1u);
    EXPECT_EQ(headerAccessibilityLabel(shown[1]), "Urine, 1 result, collapsed");
    EXPECT_EQ(headerAccessibilityLabel(shown[0]), "Lipids, 4 results, expanded");
    EXPECT_EQ(flaggedHelp(shown[2].flagged), "1 flagged in the latest document");

    // A search or a list filter unfolds every category with rows.
    for (const auto& [filter, listFilter] : std::vector<std::pair<std::string, std::string>>{{"o", "all"}, {"", "flagged"}}) {
        // The collapsed set is still the initial one, so a section opens here because of the
        // search or list filter and not because the set changed.
        for (const CategorySection& section : sections(visibleRows(rows, filter, listFilter), initialCollapsed(), filter,
                                                       listFilter)) {
            EXPECT_FALSE(section.folded) << section.category.id();
        }
    }
}

TEST(LabsList, DetailEmptyStateCountsTheRows) {
    EXPECT_EQ(emptyDetailDescription(0), "Lab values appear after documents are processed.");
    EXPECT_EQ(emptyDetailDescription(57), "57 different measurements found in your documents and Apple Health.");
}

TEST(AnalyteRow, TextsAndSparkline) {
    Analyte one = analyte("Insulin", 1, 1);
    // Without a last date both texts have to say "Undated" where the date would stand.
    one.last = std::nullopt;
    EXPECT_EQ(countLine(one), "1 result \u00B7 Undated");
    EXPECT_EQ(rowAccessibilityLabel(one), "Insulin, latest 1 mmol/L on Undated");

    Analyte many = analyte("Glucose", 1234, 1234, "low");
    EXPECT_EQ(countLine(many), "1\u202F234 results \u00B7 20 Nov 2026");
    EXPECT_EQ(rowAccessibilityLabel(many), "Glucose, latest 1 mmol/L on 20 Nov 2026, flagged low");
    // Flag words match exactly: "Low" with a capital adds nothing to the label, just as it would
    // not pass the flagged filter.
    many.latestFlag = "Low";
    EXPECT_EQ(rowAccessibilityLabel(many), "Glucose, latest 1 mmol/L on 20 Nov 2026");

    // Two values are too few for a sparkline; three are enough.
    many.spark = {1, 2};
    EXPECT_FALSE(showsSparkline(many));
    many.spark = {1, 2, 3};
    EXPECT_TRUE(showsSparkline(many));
    // With both sources present the documents' colour wins, so Apple Health's colour shows only
    // once hasDocs is false.
    many.hasDocs = true;
    many.hasHealth = true;
    EXPECT_EQ(sparklineColor(many), SeriesColor::documents);
    many.hasDocs = false;
    EXPECT_EQ(sparklineColor(many), SeriesColor::appleHealth);
}

}  // namespace
}  // namespace zeltara::labs::test
