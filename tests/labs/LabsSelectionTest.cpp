/*
 * Checks the decisions that follow from a selected metric name: the default choice, the redirect
 * from a glucose wording to its family, whether the meal filter survives, the key of a load and
 * the side of the detail to show. The functions take plain values and need no screen or model.
 * familyRedirect() and keepsMeals() belong together, since the redirect itself changes the
 * selection and must not lose the meal time it has just set.
 */
#include <gtest/gtest.h>

#include "Zeltara/Labs/LabsSelection.hpp"
#include "tests/labs/LabsSamples.hpp"

namespace zeltara::labs::test {
namespace {

TEST(LabsSelection, DefaultSelectionPrefersHbA1c) {
    EXPECT_EQ(defaultSelection({}), std::nullopt);
    EXPECT_EQ(defaultSelection({analyte("ALT"), analyte("HbA1c"), analyte("hba1c")}), "HbA1c");
    // Case counts in the preferred name, so "hba1c" is passed over and the first row is taken.
    EXPECT_EQ(defaultSelection({analyte("ALT"), analyte("hba1c")}), "ALT");
}

TEST(LabsSelection, FamilyRedirectTakesTheMemberMealTime) {
    // A missing redirect leaves the selection alone, while a redirect with an empty meal set opens
    // the family with all readings. The family's own name gives none, so one redirect cannot lead
    // to another.
    struct Case {
        std::optional<std::string> selected;
        std::optional<FamilyRedirect> redirect;
    };
    const std::vector<Case> cases{
        {"Glucose (fasting)", FamilyRedirect{"Glucose", {MealTime::fasting}}},
        {"Glukóza nalačno", std::nullopt},  // not a glucose wording the family knows
        {"Blood glucose after lunch", FamilyRedirect{"Glucose", {MealTime::afterLunch}}},
        {"Glucose, random", FamilyRedirect{"Glucose", {}}},
        {"Glucose", std::nullopt},
        {"Urine glucose", std::nullopt},
        {"HbA1c", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(familyRedirect(c.selected), c.redirect) << c.selected.value_or("none");
}

TEST(LabsSelection, MealsSurviveOnlyTheRedirectsOwnChange) {
    // The arguments are the old and the new selection; only the step from a member to its own
    // family keeps the meals.
    EXPECT_TRUE(keepsMeals("Glucose (fasting)", "Glucose"));
    EXPECT_FALSE(keepsMeals("Glucose", "Glucose"));
    EXPECT_FALSE(keepsMeals("Glucose", "HbA1c"));
    EXPECT_FALSE(keepsMeals(std::nullopt, "Glucose"));
    EXPECT_FALSE(keepsMeals("HbA1c", "Glucose"));
}

TEST(LabsSelection, LoadKeysLeaveOutRecordsAndSelfComparison) {
    EXPECT_EQ(loadKey("ECG recordings", "Weight", 3), (LoadKey{std::nullopt, "Weight", 3}));
    EXPECT_EQ(loadKey("Heart notifications", std::nullopt, 3), (LoadKey{std::nullopt, std::nullopt, 3}));
    // Comparing a measurement with itself drops the second name, so it is not loaded twice.
    EXPECT_EQ(loadKey("HbA1c", "HbA1c", 4), (LoadKey{"HbA1c", std::nullopt, 4}));
    EXPECT_EQ(loadKey("HbA1c", "Weight", 4), (LoadKey{"HbA1c", "Weight", 4}));
    // A reload makes an older key stale although the names are the same.
    EXPECT_NE(loadKey("HbA1c", "Weight", 4), loadKey("HbA1c", "Weight", 5));
}

TEST(LabsSelection, DetailSide) {
    const std::vector<Analyte> rows{analyte("ECG recordings", 0, 4, std::nullopt, "ecg"), analyte("HbA1c")};
    EXPECT_EQ(detailSide(rows, "ECG recordings", std::nullopt), DetailSide::healthRecord);
    EXPECT_EQ(detailSide(rows, "HbA1c", "HbA1c"), DetailSide::pane);
    // The third argument names the measurement already loaded. While it differs from the
    // selection, progress is shown and not the other measurement's data.
    EXPECT_EQ(detailSide(rows, "HbA1c", "Weight"), DetailSide::progress);
    EXPECT_EQ(detailSide(rows, std::nullopt, "HbA1c"), DetailSide::empty);
    // A selected name that no row carries counts as no selection.
    EXPECT_EQ(detailSide({}, "HbA1c", std::nullopt), DetailSide::empty);
}

}  // namespace
}  // namespace zeltara::labs::test
