#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Zeltara/Shared/Color.hpp"

namespace zeltara::timeline {

// The ten kinds of timeline entries the filter chips switch, in chip order (which is also the
// order the stored choice is written in).
enum class TimelineCategory { encounters, messages, imaging, procedures, plans, checkups, labs, prescriptions, health, other };

inline constexpr std::array<TimelineCategory, 10> allCategories{
    TimelineCategory::encounters, TimelineCategory::messages, TimelineCategory::imaging,
    TimelineCategory::procedures, TimelineCategory::plans,    TimelineCategory::checkups,
    TimelineCategory::labs,       TimelineCategory::prescriptions, TimelineCategory::health,
    TimelineCategory::other};

// The stored raw value, "encounters" ... "other".
std::string_view rawValue(TimelineCategory category);
// The category of an exact raw value; none for any other text ("lab", "Labs").
std::optional<TimelineCategory> categoryFromRaw(std::string_view raw);
std::string_view title(TimelineCategory category);
// The symbol name (Views/SymbolIcons).
std::string_view icon(TimelineCategory category);
Color color(TimelineCategory category);

// The category of a row kind, by exact text; unknown kinds (and "visit", "Visit") are other.
TimelineCategory categoryOf(std::string_view kind);

}  // namespace zeltara::timeline
