#pragma once

// What the dashboard's list cards hold: the recent documents, the active conditions and
// medications, and their texts.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/documents/DocRow.hpp"

namespace zeltara::dashboard {

// The first six dated documents, in the model's order (newest first).
std::vector<zelt::DocRow> recentDocuments(const std::vector<zelt::DocRow>& active);

// Active conditions not known only from e-mail messages; active medications. Model order.
std::vector<zelt::Clinical::Condition> activeConditions(const std::vector<zelt::Clinical::Condition>& conditions);
std::vector<zelt::Clinical::Medication> activeMedications(const std::vector<zelt::Clinical::Medication>& medications);

// "Loading…" until the first load, then the card's empty text.
std::string conditionsEmptyText(bool loaded);
std::string medicationsEmptyText(bool loaded);

// "+ 4 more" beyond the ten condition lines; none for ten or fewer.
std::optional<std::string> moreConditionsText(std::size_t count);

// The dose, or "dose not stated"; the status chip unless the status is "current".
std::string medicationDetail(const zelt::Clinical::Medication& medication);
std::optional<std::string> medicationChip(const zelt::Clinical::Medication& medication);

}  // namespace zeltara::dashboard
