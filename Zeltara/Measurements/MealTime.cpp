/*
 * Works out when a reading was taken relative to a meal, from its name first and, if that says
 * nothing, from Apple Health metadata. The name tests stop at the first hit, so their order is
 * part of the result. The finer meal times then fold into the broader MealGroup.
 */
#include "Zeltara/Measurements/MealTime.hpp"

#include <array>
#include <initializer_list>

#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zeltara {
namespace {

// Indexed by MealTime::Case, so the two orders must match.
constexpr std::array<std::string_view, 7> mealTimeRaws = {"Fasting",     "Before a meal", "After breakfast", "After lunch",
                                                  "After dinner", "After a meal",  "Time not stated"};

bool mentionsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (zelt::text::contains(text, word)) return true;
    }
    return false;
}

// "before breakfast", "before a meal", "pre-lunch", "pre meal": a reading taken ahead of a
// meal, whichever meal it names. Tested before the meal words, which alone mean after it.
const zelt::text::Regex& beforeNamedMeal() {
    // Built once, on first use, and shared by later calls.
    static const zelt::text::Regex pattern(
        R"(\b(?:before\s+(?:a\s+|the\s+)?|pre-?\s*)(?:breakfast|lunch|dinner|supper|meals?)\b)");
    return pattern;
}

}  // namespace

std::optional<MealTime> MealTime::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < mealTimeRaws.size(); ++i) {
        if (mealTimeRaws[i] == raw) return MealTime(static_cast<Case>(i));
    }
    return std::nullopt;
}

const std::vector<MealTime>& MealTime::allCases() {
    static const std::vector<MealTime> cases = {fasting,    beforeMeal, afterBreakfast, afterLunch,
                                                afterDinner, afterMeal,  notStated};
    return cases;
}

MealTime MealTime::of(std::string_view name, const std::optional<std::string>& source,
                      const std::optional<std::string>& metadata) {
    const std::string n = zelt::text::lowerComposed(name);
    // Wins over a meal named in the same text: "fasting, before breakfast" is fasting, not
    // beforeMeal.
    if (mentionsAny(n, {"fasting", "nala\u010Dno"})) return fasting;
    // The pattern needs "before" or "pre"; most names have neither and skip the costly search.
    if ((mentionsAny(n, {"before", "pre"}) && beforeNamedMeal().search(n)) ||
        mentionsAny(n, {"before meal", "preprandial"})) {
        // Also reached by "preprandial", which the pattern misses since no meal word follows its
        // "pre".
        return beforeMeal;
    }
    // With the before cases out of the way, a bare meal name is enough: "breakfast glucose" counts
    // as after breakfast.
    if (zelt::text::contains(n, "breakfast")) return afterBreakfast;
    if (zelt::text::contains(n, "lunch")) return afterLunch;
    if (mentionsAny(n, {"dinner", "supper"})) return afterDinner;
    if (mentionsAny(n, {"postprandial", "after meal", "after a meal"})) return afterMeal;
    if (source && std::string_view(*source).starts_with("apple_health") && metadata) {
        // The metadata is searched as plain text, so the member must be written just like this,
        // with the value quoted and no space after the colon.
        if (zelt::text::contains(*metadata, R"("HKBloodGlucoseMealTime":"1")")) return beforeMeal;
        if (zelt::text::contains(*metadata, R"("HKBloodGlucoseMealTime":"2")")) return afterMeal;
    }
    return notStated;
}

std::string_view MealTime::rawValue() const { return mealTimeRaws[value_]; }

MealGroup MealTime::group() const {
    switch (value_) {
        case fasting:
        case beforeMeal:
            return MealGroup::before;
        case notStated:
            return MealGroup::notStated;
        // Takes the three named meals and afterMeal; a new Case would land here too unless listed
        // above.
        default:
            return MealGroup::after;
    }
}

}  // namespace zeltara
