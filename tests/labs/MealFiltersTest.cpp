/*
 * Checks the row of chips that filters glucose readings by meal time. presentMeals() finds the
 * meal times in the data, toggledMeals() and afterMeals() work out the next set of chosen ones,
 * and mealFilterRow() turns data and set into chips with counts. The empty set stands for all
 * readings, and a toggle that would cover every present meal time returns to it.
 */
#include <gtest/gtest.h>

#include "Zeltara/Labs/MealFilters.hpp"
#include "tests/measurements/TestRows.hpp"

namespace zeltara::labs::test {
namespace {

using zeltara::test::real;
using zeltara::test::row;
using zeltara::test::text;

// The glucose family with `count` readings of each named member.
MetricData glucose(const std::vector<std::pair<std::string, int>>& members) {
    MetricData data;
    data.name = "Glucose";
    data.isFamily = true;
    data.unit = "mmol/L";
    int day = 1;
    for (const auto& [name, count] : members) {
        // Each reading becomes a group of its own, so `count` is both the number of groups and of
        // readings for that member.
        for (int i = 0; i < count; ++i, ++day) {
            data.groups.push_back({row({{"date", text("2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day % 28 + 1))},
                                        {"name", text(name)}, {"value", real(5)}, {"source", text("document")}})});
        }
    }
    return data;
}

// A star marks a chip that is on, so one list of strings checks the chips, their order and their
// state together.
std::vector<std::string> labels(const MealFilterRow& row) {
    std::vector<std::string> out;
    for (const MealChipContent& chip : row.chips) out.push_back(chip.label + (chip.on ? "*" : ""));
    return out;
}

TEST(MealFilters, OneMealTimeChosenIsAllReadings) {
    const MetricData data = glucose({{"Glucose fasting", 3}});
    const auto present = presentMeals(data);
    EXPECT_EQ(labels(mealFilterRow(data, {})), (std::vector<std::string>{"All*", "Fasting"}));
    // Fasting is the only meal time present, so choosing it already covers everything and gives
    // the empty set.
    const auto chosen = toggledMeals({}, MealTime::fasting, present);
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(mealFilterRow(data, {}).allAfterMeals);
}

TEST(MealFilters, ChoosingEveryPresentMealTimeMeansAll) {
    // Plain "Glucose" names no meal and counts as notStated, which makes three meal times present.
    const MetricData data = glucose({{"Glucose fasting", 2}, {"Glucose after lunch", 1}, {"Glucose", 1}});
    const auto present = presentMeals(data);
    auto meals = toggledMeals({}, MealTime::fasting, present);
    EXPECT_EQ(meals, std::set<MealTime>{MealTime::fasting});
    meals = toggledMeals(meals, MealTime::afterLunch, present);
    EXPECT_EQ(meals.size(), 2u);
    // The third choice completes the set, so the number chosen goes 1, 2 and then back to 0.
    meals = toggledMeals(meals, MealTime::notStated, present);
    EXPECT_TRUE(meals.empty());
    // Choosing a chosen chip again takes it out.
    EXPECT_TRUE(toggledMeals({MealTime::fasting}, MealTime::fasting, present).empty());
    EXPECT_EQ(labels(mealFilterRow(data, {MealTime::afterLunch})),
              (std::vector<std::string>{"All", "Fasting", "After lunch*", "Time not stated"}));
}

TEST(MealFilters, AllAfterMealsChoosesThePresentOnes) {
    const MetricData data = glucose({{"Glucose after breakfast", 1}, {"Glucose after lunch", 2}});
    const auto present = presentMeals(data);
    // Unlike a toggle, this keeps both meal times in the set although they cover all the data, so
    // their chips are on and "All" is off.
    const auto meals = afterMeals(present);
    EXPECT_EQ(meals, (std::set<MealTime>{MealTime::afterBreakfast, MealTime::afterLunch}));
    const MealFilterRow row = mealFilterRow(data, meals);
    EXPECT_TRUE(row.allAfterMeals);
    EXPECT_EQ(labels(row), (std::vector<std::string>{"All", "After breakfast*", "After lunch*"}));
    // "All" counts every reading whatever is chosen: 1 after breakfast and 2 after lunch make 3.
    EXPECT_EQ(row.chips[0].count, 3);
    EXPECT_EQ(row.chips[2].accessibilityLabel(), "After lunch, 2 readings");
}

TEST(MealFilters, CountsAreGroupedOnScreenAndPlainWhenRead) {
    // A chip without a meal time is the one for all readings.
    const MealChipContent chip{std::nullopt, "All", 1250, true};
    EXPECT_EQ(chip.countText(), "1\u202F250");
    EXPECT_EQ(chip.accessibilityLabel(), "All, 1250 readings");
}

TEST(MealFilters, HeaderFollowsMealOrderAndTableNameSortsLabels) {
    // Lunch is written first to show that the given order does not matter: the header goes by meal
    // order, the table name by the alphabet.
    const std::set<MealTime> meals{MealTime::afterLunch, MealTime::fasting};
    EXPECT_EQ(headerMealLine(meals), "Fasting, After lunch");
    EXPECT_EQ(headerMealLine({}), "All readings");
    EXPECT_EQ(tableName("Glucose", meals), "Glucose (After lunch, Fasting)");
    EXPECT_EQ(tableName("Glucose", {}), "Glucose");
}

}  // namespace
}  // namespace zeltara::labs::test
