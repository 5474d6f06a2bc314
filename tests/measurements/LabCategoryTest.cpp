/*
 * Checks how LabCategory sorts a measurement into a category by the words of its name, and how
 * categories convert to and from their stored text.
 */
#include <gtest/gtest.h>

#include "Zeltara/Measurements/LabCategory.hpp"

using zeltara::LabCategory;

// Small differences in wording change the result, so these pairs guard the order and exactness of
// the keyword matching: "Glucose in urine" is diabetes but "Urine glucose" is urine, and "HbA1c"
// is diabetes but "Hemoglobin A1c" is blood. Names that match nothing fall to other.
TEST(LabCategory, ByKeywordTables) {
    const struct {
        const char* name;
        LabCategory::Case category;
    } cases[] = {
        {"Glucose in urine", LabCategory::diabetes},
        {"Urine glucose", LabCategory::urine},
        {"Urine albumin/creatinine", LabCategory::kidney},
        {"Heart rate", LabCategory::vitals},
        {"Resting heart rate", LabCategory::heart},
        {"Heart rate recovery (1 min)", LabCategory::heart},
        {"HDL cholesterol", LabCategory::lipids},
        {"ALT (GPT)", LabCategory::liver},
        {"Total protein", LabCategory::liver},
        {"Gastrin", LabCategory::other},
        {"Platelets", LabCategory::blood},
        {"Body mass index", LabCategory::other},
        {"BMI", LabCategory::body},
        {"Hemoglobin A1c", LabCategory::blood},
        {"HbA1c", LabCategory::diabetes},
        {"Creatinine", LabCategory::kidney},
        {"Weight", LabCategory::body},
    };
    // Printing the name shows which row of the table failed.
    for (const auto& c : cases) EXPECT_EQ(LabCategory::of(c.name), LabCategory(c.category)) << c.name;
}

TEST(LabCategory, RawValuesAndIcons) {
    EXPECT_EQ(LabCategory::allCases().size(), 10u);
    EXPECT_EQ(LabCategory::fromRawValue("Kidney & electrolytes"), LabCategory(LabCategory::kidney));
    // The stored text must match in case too; anything else gives no category.
    EXPECT_EQ(LabCategory::fromRawValue("kidney & electrolytes"), std::nullopt);
    EXPECT_EQ(LabCategory(LabCategory::heart).icon(), "heart");
    EXPECT_EQ(LabCategory(LabCategory::other).rawValue(), "Other");
}
