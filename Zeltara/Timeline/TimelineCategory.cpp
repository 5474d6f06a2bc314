/*
 * Maps each timeline category to its stored name, title, symbol and colour, and maps stored names
 * and row kinds back to categories. The texts come from one table indexed by the enum's numeric
 * value, so the table and the enum must keep the same order. The reverse lookup walks
 * allCategories, which therefore has to hold every category. Row kinds are matched by exact text,
 * with other as the catch-all.
 */
#include "Zeltara/Timeline/TimelineCategory.hpp"

#include <cstddef>

#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

namespace zeltara::timeline {
namespace {

struct Facts {
    std::string_view raw;
    std::string_view title;
    std::string_view icon;
};

// Entry order is enum order: labs has the value 6 and so reads the seventh entry, "Lab dates".
// Inserting a category in only one of the two places would shift the texts of those after it.
constexpr std::array<Facts, 10> facts{{
    {"encounters", "Visits & documents", "stethoscope"},
    {"messages", "Messages", "envelope"},
    {"imaging", "Imaging", "rotate.3d"},
    {"procedures", "Procedures & vaccines", "bandage"},
    {"plans", "Follow-ups & referrals", "calendar.badge.clock"},
    {"checkups", "Preventive check-ups", "checklist"},
    {"labs", "Lab dates", "testtube.2"},
    {"prescriptions", "Prescriptions", "pills"},
    {"health", "Apple Health", "heart.text.square"},
    {"other", "Other dates", "calendar"},
}};

// The value must be one of the named enumerators, since it is used directly as an index.
const Facts& factsOf(TimelineCategory category) { return facts[static_cast<std::size_t>(category)]; }

}  // namespace

std::string_view rawValue(TimelineCategory category) { return factsOf(category).raw; }
std::string_view title(TimelineCategory category) { return factsOf(category).title; }
std::string_view icon(TimelineCategory category) { return factsOf(category).icon; }

std::optional<TimelineCategory> categoryFromRaw(std::string_view raw) {
    for (TimelineCategory category : allCategories) {
        if (rawValue(category) == raw) return category;
    }
    return std::nullopt;
}

Color color(TimelineCategory category) {
    switch (category) {
    case TimelineCategory::encounters: return systemColor(SystemColor::accent);
    case TimelineCategory::messages: return Color{0x5856D6, 0x5E5CE6};  // indigo
    case TimelineCategory::imaging: return Color{0xAF52DE, 0xBF5AF2};   // purple
    case TimelineCategory::procedures: return systemColor(SystemColor::red);
    case TimelineCategory::plans: return systemColor(SystemColor::orange);
    case TimelineCategory::checkups: return Color{0x00A89D, 0x63E6E2};  // mint
    case TimelineCategory::labs: return systemColor(SystemColor::teal);
    case TimelineCategory::prescriptions: return systemColor(SystemColor::green);
    case TimelineCategory::health: return SeriesColor::appleHealth;
    case TimelineCategory::other: return systemColor(SystemColor::secondaryText);
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return systemColor(SystemColor::secondaryText);
}

TimelineCategory categoryOf(std::string_view kind) {
    using enum TimelineCategory;
    if (kind == "event" || kind == "document" || kind == "admission" || kind == "discharge") return encounters;
    if (kind == "message") return messages;
    if (kind == "imaging") return imaging;
    if (kind == "procedure" || kind == "vaccination") return procedures;
    if (kind == "follow_up_planned" || kind == "referral") return plans;
    if (kind == "checkup_due") return checkups;
    if (kind == "collection" || kind == "result") return labs;
    if (kind == "prescription") return prescriptions;
    if (kind == "apple_health") return health;
    // A new row kind is counted and filtered under this category until it gets a line above.
    return other;
}

}  // namespace zeltara::timeline
