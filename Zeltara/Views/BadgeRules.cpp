#include "Zeltara/Views/BadgeRules.hpp"

namespace zeltara {

StatusTone statusTone(std::string_view status) {
    if (status == "processed") return StatusTone::green;
    if (status == "processing") return StatusTone::blue;
    if (status == "new") return StatusTone::orange;
    if (status == "failed" || status == "locked") return StatusTone::red;
    return StatusTone::secondary;
}

std::optional<FlagBadgeContent> flagBadge(const std::optional<std::string>& flag) {
    if (!flag) return std::nullopt;
    if (*flag == "high") return FlagBadgeContent{"arrow.up", "\u2191", *flag};
    if (*flag == "low") return FlagBadgeContent{"arrow.down", "\u2193", *flag};
    if (*flag == "abnormal") return FlagBadgeContent{"exclamationmark", "!", *flag};
    return std::nullopt;
}

}  // namespace zeltara
