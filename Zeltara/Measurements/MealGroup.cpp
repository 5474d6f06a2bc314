/*
 * Maps the three meal groups to their titles and chart colours and back from a title, with the
 * enum value as index into both tables.
 */
#include "Zeltara/Measurements/MealGroup.hpp"

#include <array>

namespace zeltara {
namespace {

// Both arrays follow the order of MealGroup::Case: value 1, after, gives "After a meal" and the
// second colour.
constexpr std::array<std::string_view, 3> mealGroupRaws = {"Fasting / before a meal", "After a meal", "Time not stated"};
constexpr std::array<Color, 3> colors = {Color{0x6A4CE2, 0x9887EF}, Color{0x00B894, 0x00A888},
                                         Color{0xF2A600, 0xD28E05}};

}  // namespace

std::optional<MealGroup> MealGroup::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < mealGroupRaws.size(); ++i) {
        if (mealGroupRaws[i] == raw) return MealGroup(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<MealGroup>& MealGroup::allCases() {
    static const std::vector<MealGroup> cases = {before, after, notStated};
    return cases;
}

std::string_view MealGroup::rawValue() const { return mealGroupRaws[value_]; }

Color MealGroup::color() const { return colors[value_]; }

}  // namespace zeltara
