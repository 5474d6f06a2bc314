/*
 * Translates between tabs and their texts: the stored key, the title and the name of a mention
 * table. The way back from a stored text compares against `rawValue`, so each key is spelled out
 * in one place for both directions. `hasList` follows from `mentionTable`, so giving a tab a table
 * also gives it a list.
 */
#include "Zeltara/Clinical/ClinicalTab.hpp"

namespace zeltara::clinical {

ClinicalTab clinicalTab(std::string_view text) {
    for (ClinicalTab tab : allTabs) {
        if (rawValue(tab) == text) return tab;
    }
    // The match is exact, so "Timeline" with a capital ends here as an unknown key does.
    return ClinicalTab::conditions;
}

std::string_view rawValue(ClinicalTab tab) {
    switch (tab) {
        case ClinicalTab::conditions: return "conditions";
        case ClinicalTab::medications: return "medications";
        case ClinicalTab::procedures: return "procedures";
        case ClinicalTab::vaccinations: return "vaccinations";
        case ClinicalTab::timeline: return "timeline";
    }
    // Reached only by a value outside the enum, as each tab returns from its own case.
    return "conditions";
}

std::string_view title(ClinicalTab tab) {
    switch (tab) {
        case ClinicalTab::conditions: return "Conditions";
        case ClinicalTab::medications: return "Medications";
        case ClinicalTab::procedures: return "Procedures";
        case ClinicalTab::vaccinations: return "Vaccinations";
        case ClinicalTab::timeline: return "Medication timeline";
    }
    return "Conditions";
}

std::optional<std::string_view> mentionTable(ClinicalTab tab) {
    switch (tab) {
        case ClinicalTab::conditions: return "conditions";
        case ClinicalTab::medications: return "medications";
        case ClinicalTab::procedures: return "procedures";
        case ClinicalTab::vaccinations:
        case ClinicalTab::timeline: return std::nullopt;
    }
    return std::nullopt;
}

bool hasList(ClinicalTab tab) { return mentionTable(tab).has_value(); }

}  // namespace zeltara::clinical
