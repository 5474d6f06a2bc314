#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Measurements/MealGroup.hpp"

namespace zeltara {

// When a reading was taken relative to a meal.
class MealTime final {
public:
    enum Case { fasting, beforeMeal, afterBreakfast, afterLunch, afterDinner, afterMeal, notStated };

    constexpr MealTime(Case value) : value_(value) {}
    static std::optional<MealTime> fromRawValue(std::string_view raw);
    static const std::vector<MealTime>& allCases();

    // From the reading's name; for Apple Health samples also from the meal-time member of
    // their metadata.
    static MealTime of(std::string_view name, const std::optional<std::string>& source,
                       const std::optional<std::string>& metadata);

    Case value() const { return value_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    MealGroup group() const;

    auto operator<=>(const MealTime&) const = default;

private:
    Case value_;
};

}  // namespace zeltara
