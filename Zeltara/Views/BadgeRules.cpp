/*
 * Maps statuses and flags to what chips and badges show, by fixed rules that keep no state.
 */
#include "Zeltara/Views/BadgeRules.hpp"

namespace zeltara {

StatusTone statusTone(zelt::IndexStatus status) {
    switch (status) {
        case zelt::IndexStatus::processed: return StatusTone::green;
        case zelt::IndexStatus::processing: return StatusTone::blue;
        case zelt::IndexStatus::new_: return StatusTone::orange;
        case zelt::IndexStatus::failed:
        case zelt::IndexStatus::locked: return StatusTone::red;
        // These leave the switch for the grey tone below; with no default case, a compiler can
        // warn about a status added later and not handled here.
        case zelt::IndexStatus::unsupported:
        case zelt::IndexStatus::missing:
        case zelt::IndexStatus::ignored:
        case zelt::IndexStatus::duplicate: break;
    }
    return StatusTone::secondary;
}

// An imported log hides the chip whatever its status, even a failed one.
bool listsStatusChip(const zelt::DocRow& row) { return row.status != zelt::IndexStatus::processed && !row.importedLog; }

std::optional<FlagBadgeContent> flagBadge(const std::optional<std::string>& flag) {
    if (!flag) return std::nullopt;
    if (*flag == "high") return FlagBadgeContent{"arrow.up", "\u2191", *flag};
    if (*flag == "low") return FlagBadgeContent{"arrow.down", "\u2193", *flag};
    if (*flag == "abnormal") return FlagBadgeContent{"exclamationmark", "!", *flag};
    // Case counts in the comparisons above, so "High" ends here without a badge.
    return std::nullopt;
}

}  // namespace zeltara
