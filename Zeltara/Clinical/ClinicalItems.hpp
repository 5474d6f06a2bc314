#pragma once

// The rows of the clinical lists: made from the merged conditions and medications, filtered by
// the search text and the scope, and gathered into titled groups. Plain functions over the
// snapshot's lists, redone on every change.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"

namespace zeltara::clinical {

ClinicalItem conditionItem(const zelt::Clinical::Condition& condition);
ClinicalItem medicationItem(const zelt::Clinical::Medication& medication);
// The explanation shown in a medication's detail, built step by step; none when empty.
std::optional<std::string> medicationNote(const zelt::Clinical::Medication& medication);
// The group title of a medication row.
std::string medicationGroup(const zelt::Clinical::Medication& medication);

// The items of a tab, unfiltered: the medications on the medications tab, the procedures on
// the procedures tab, the conditions on any other.
std::vector<ClinicalItem> items(ClinicalTab tab, const std::vector<zelt::Clinical::Condition>& conditions,
                                const std::vector<zelt::Clinical::Medication>& medications,
                                const std::vector<ClinicalItem>& procedures);

// The items the search text (as typed, any case) and the scope ("all" or "active") keep.
std::vector<const ClinicalItem*> visibleItems(const std::vector<ClinicalItem>& items, std::string_view filter,
                                              std::string_view scope, ClinicalTab tab);

using ItemGroup = std::pair<std::string, std::vector<const ClinicalItem*>>;
// The visible items by group, in order of first appearance; a group whose title begins with
// "Current" or "Active" leads.
std::vector<ItemGroup> groups(const std::vector<const ClinicalItem*>& visible);

// The item with this id, if any.
const ClinicalItem* findItem(const std::vector<ClinicalItem>& items, const std::optional<std::string>& id);

// The selection kept when it names an item, else the first row the list shows, else none.
std::optional<std::string> keptSelection(const std::vector<ClinicalItem>& items,
                                         const std::vector<const ClinicalItem*>& visible,
                                         const std::optional<std::string>& selected);

}  // namespace zeltara::clinical
