#include <gtest/gtest.h>

#include "Zeltara/Labs/CompareMenu.hpp"
#include "tests/labs/LabsSamples.hpp"

namespace zeltara::labs::test {
namespace {

TEST(CompareMenu, CandidatesSuggestionsAndCategories) {
    std::vector<Analyte> rows{analyte("Creatinine", 5), analyte("ECG recordings", 0, 4, std::nullopt, "ecg"),
                              analyte("Urine protein", 2), analyte("Weight", 40), analyte("eGFR", 2)};
    const CompareMenuContent menu = compareMenu(rows, "Creatinine", std::nullopt);
    EXPECT_EQ(menu.label, "Compare");
    EXPECT_FALSE(menu.stopComparing);
    EXPECT_EQ(menu.suggested, std::vector<std::string>{"eGFR"});
    // Never the selected measurement itself, never the urine or other categories, no empty submenus.
    ASSERT_EQ(menu.categories.size(), 2u);
    EXPECT_EQ(menu.categories[0], (CompareSubmenu{LabCategory::kidney, {"eGFR"}}));
    EXPECT_EQ(menu.categories[1], (CompareSubmenu{LabCategory::body, {"Weight"}}));

    // With a single numeric value eGFR is neither suggested nor listed.
    rows.back().numericCount = 1;
    const CompareMenuContent fewer = compareMenu(rows, "Creatinine", "Weight");
    EXPECT_TRUE(fewer.suggested.empty());
    EXPECT_EQ(fewer.categories, (std::vector<CompareSubmenu>{{LabCategory::body, {"Weight"}}}));
    EXPECT_EQ(fewer.label, "vs Weight");
    EXPECT_TRUE(fewer.stopComparing);

    // A measurement absent from the table has no suggestions.
    EXPECT_TRUE(compareMenu(rows, "Zinc", std::nullopt).suggested.empty());
}

TEST(CompareMenu, SuggestionsKeepTheTablesOrder) {
    const std::vector<Analyte> rows{analyte("Blood pressure systolic", 9), analyte("Glucose", 9), analyte("HbA1c", 9),
                                    analyte("Resting heart rate", 9)};
    EXPECT_EQ(compareMenu(rows, "Weight", std::nullopt).suggested,
              (std::vector<std::string>{"Resting heart rate", "HbA1c", "Blood pressure systolic", "Glucose"}));
    EXPECT_EQ(suggestedPairs().size(), 11u);
}

}  // namespace
}  // namespace zeltara::labs::test
