/*
 * Turns a measurement's meal counts into chips and a set of chosen meal times into new sets and
 * texts. An empty set stands for all readings throughout: it switches on the "All" chip, gives the
 * header its general line and leaves the table name bare. The list of present meal times, in
 * declaration order, feeds the chips and is what the toggling and the after-meal choice work
 * against.
 */
#include "Zeltara/Labs/MealFilters.hpp"

#include <algorithm>
#include <array>

#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::labs {
namespace {

bool isAfterMeal(MealTime meal) {
    return meal == MealTime::afterBreakfast || meal == MealTime::afterLunch || meal == MealTime::afterDinner ||
           meal == MealTime::afterMeal;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

std::string mealLabel(MealTime meal) {
    static constexpr std::array<const char*, 7> labels{"Fasting",     "Before a meal", "After breakfast", "After lunch",
                                                       "After dinner", "After a meal", "Time not stated"};
    // The meal's numeric value is the index, so the labels must stay in the order of those values,
    // one for each.
    return labels[static_cast<std::size_t>(meal.value())];
}

std::string MealChipContent::countText() const { return Fmt::grouped(std::to_string(count)); }

std::string MealChipContent::accessibilityLabel() const { return label + ", " + zelt::text::counted(count, "reading"); }

std::vector<MealTime> presentMeals(const MetricData& data) {
    const auto counts = data.mealCounts();
    std::vector<MealTime> present;
    for (const MealTime& meal : MealTime::allCases()) {
        if (const auto found = counts.find(meal); found != counts.end() && found->second >= 1) present.push_back(meal);
    }
    return present;
}

MealFilterRow mealFilterRow(const MetricData& data, const std::set<MealTime>& meals) {
    MealFilterRow row;
    // This count is the number of groups in the data, not a sum of the meal counts below.
    row.chips.push_back({std::nullopt, "All", static_cast<std::int64_t>(data.groups.size()), meals.empty()});
    const auto counts = data.mealCounts();
    for (const MealTime& meal : presentMeals(data)) {
        // The lookup cannot fail, since presentMeals takes its meal times from the same counts.
        row.chips.push_back({meal, mealLabel(meal), counts.at(meal), meals.contains(meal)});
        row.allAfterMeals = row.allAfterMeals || isAfterMeal(meal);
    }
    return row;
}

std::set<MealTime> toggledMeals(std::set<MealTime> meals, MealTime meal, const std::vector<MealTime>& present) {
    // erase returns 0 when the meal was not chosen, and only then is it inserted.
    if (!meals.erase(meal)) meals.insert(meal);
    // Only sizes are compared, which relies on the chosen meals being among the present ones. With
    // Fasting and After lunch present and Fasting chosen, adding After lunch makes 2 of 2, so the
    // set is cleared and means all readings.
    if (meals.size() == present.size()) meals.clear();
    return meals;
}

std::set<MealTime> afterMeals(const std::vector<MealTime>& present) {
    std::set<MealTime> meals;
    for (const MealTime& meal : present) {
        if (isAfterMeal(meal)) meals.insert(meal);
    }
    return meals;
}

std::string headerMealLine(const std::set<MealTime>& meals) {
    if (meals.empty()) return "All readings";
    std::vector<std::string> labels;
    for (const MealTime& meal : meals) labels.push_back(mealLabel(meal));  // the set is in declaration order
    return joined(labels);
}

std::string tableName(const std::string& name, const std::set<MealTime>& meals) {
    if (meals.empty()) return name;
    std::vector<std::string> labels;
    for (const MealTime& meal : meals) labels.push_back(mealLabel(meal));
    // Fasting and After lunch give "name (After lunch, Fasting)" here, while the header line keeps
    // declaration order.
    std::sort(labels.begin(), labels.end());
    return name + " (" + joined(labels) + ")";
}

}  // namespace zeltara::labs
