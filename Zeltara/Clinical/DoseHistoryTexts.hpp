#pragma once

// The lines of a medication's dose history, as plain functions.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DoseEntry.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

namespace zeltara::clinical {

// Whether the detail shows the dose history: more than one entry.
bool showsDoseHistory(const zelt::Clinical::Medication& medication);
// The dose, or "dose not stated".
std::string doseText(const zelt::Clinical::DoseEntry& entry);
// The status chip after the dose; none for "current" and "unknown".
struct StatusChipLook {
    std::string text;
    SystemColor color;
    bool operator==(const StatusChipLook&) const = default;
};
std::optional<StatusChipLook> doseStatusChip(const zelt::Clinical::DoseEntry& entry);
// "" below two repeats; " · stated 3 times that day"; " · repeated 3 times until 5 Mar 2024".
std::string repeatText(const zelt::Clinical::DoseEntry& entry);
// The product, the repeat text and the source's title.
std::string productLine(const zelt::Clinical::DoseEntry& entry);
std::string doseAccessibility(const zelt::Clinical::DoseEntry& entry);
// A divider follows every row but the one whose id is the last entry's.
bool dividerAfter(const std::vector<zelt::Clinical::DoseEntry>& history, std::size_t index);

inline constexpr const char* doseHistoryCaption =
    "“Recommended” means a dose was offered or asked about in that document or message; “changed”, “started” and "
    "“stopped” are as written there. This lists what the records say — it is not dosing advice.";

}  // namespace zeltara::clinical
