#pragma once

// The painted rows of the detail's mention list, the dose history and the vaccination boxes.

#include <vector>

#include "ZeltCore/clinical/DoseEntry.hpp"
#include "ZeltCore/clinical/Vaccination.hpp"
#include "Zeltara/Clinical/LinkRowList.hpp"
#include "Zeltara/Clinical/MentionRow.hpp"

namespace zeltara::clinical {

LinkRow mentionLinkRow(const MentionRow& mention);
LinkRow doseLinkRow(const zelt::Clinical::DoseEntry& entry);
LinkRow vaccinationLinkRow(const zelt::Clinical::Vaccination& entry);

}  // namespace zeltara::clinical
