#pragma once

// The meal-time chips of the glucose family as data, and what choosing one does to the chosen
// meal times. Plain functions; the chips are always built from the unfiltered measurement.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Measurements/MealTime.hpp"
#include "Zeltara/Measurements/MetricData.hpp"

namespace zeltara::labs {

// "Fasting", "Before a meal", … "Time not stated".
std::string mealLabel(MealTime meal);

struct MealChipContent {
    std::optional<MealTime> meal;  // none: the "All" chip
    std::string label;
    std::int64_t count = 0;
    bool on = false;

    std::string countText() const;           // grouped digits
    std::string accessibilityLabel() const;  // "Fasting, 12 readings"
    bool operator==(const MealChipContent&) const = default;
};

struct MealFilterRow {
    std::vector<MealChipContent> chips;  // "All" first, then each meal time with readings
    bool allAfterMeals = false;          // the "All after meals" link is offered
    bool operator==(const MealFilterRow&) const = default;
};

MealFilterRow mealFilterRow(const MetricData& data, const std::set<MealTime>& meals);

// The meal times with at least one reading, in declaration order.
std::vector<MealTime> presentMeals(const MetricData& data);

// Choosing a meal time's chip: it toggles; every present meal time chosen means all readings.
std::set<MealTime> toggledMeals(std::set<MealTime> meals, MealTime meal, const std::vector<MealTime>& present);
// "All after meals": exactly the present meal times after a meal.
std::set<MealTime> afterMeals(const std::vector<MealTime>& present);

// The chosen meal times in declaration order ("Fasting, After lunch"), or "All readings".
std::string headerMealLine(const std::set<MealTime>& meals);
// The readings table's name: the measurement's, with the chosen labels sorted alphabetically.
std::string tableName(const std::string& name, const std::set<MealTime>& meals);

}  // namespace zeltara::labs
