#pragma once

#include <optional>
#include <string_view>

namespace zeltara::clinical {

// The tabs of the clinical screen. The stored choice and the "clinicalTab" launch argument are
// read through `clinicalTab`, so no other text ever reaches a query.
enum class ClinicalTab { conditions, medications, procedures, vaccinations, timeline };

// The tab a stored text names; any text that names none is the default tab, conditions.
ClinicalTab clinicalTab(std::string_view text);
// "conditions", "medications", "procedures", "vaccinations" or "timeline".
std::string_view rawValue(ClinicalTab tab);
// The segment's title ("Medication timeline").
std::string_view title(ClinicalTab tab);
// The table the mentions of the tab's items are read from; none for the tabs without a list.
std::optional<std::string_view> mentionTable(ClinicalTab tab);
// The three tabs that show the list and the detail.
bool hasList(ClinicalTab tab);

inline constexpr ClinicalTab allTabs[] = {ClinicalTab::conditions, ClinicalTab::medications, ClinicalTab::procedures,
                                          ClinicalTab::vaccinations, ClinicalTab::timeline};

}  // namespace zeltara::clinical
