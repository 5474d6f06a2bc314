#pragma once

// The texts of the clinical list and its detail, as plain functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"
#include "Zeltara/Shared/SystemColor.hpp"

namespace zeltara::clinical {

// The list row's second line: dose, code, stated onset, last date, counts, joined by " · ".
std::string rowCaption(const ClinicalItem& item);
// What assistive technologies read for a row.
std::string rowAccessibility(const ClinicalItem& item);
// The status chip of a list row; none for "active", "current" and no status.
std::optional<std::string> rowStatusChip(const ClinicalItem& item);

// One chip of the detail's chip row.
struct DetailChip {
    std::string text;
    SystemColor color;
    bool operator==(const DetailChip&) const = default;
};
// Status, code, dose, stated onset and dates, each when it applies.
std::vector<DetailChip> detailChips(const ClinicalItem& item);

// The search field's prompt: "Search " and the tab's key.
std::string searchPrompt(ClinicalTab tab);
// The scope picker's second choice and its help text.
std::string activeScopeTitle(ClinicalTab tab);
std::string scopeHelp(ClinicalTab tab);
// The description under "Nothing extracted yet".
std::string nothingExtractedDescription(ClinicalTab tab);
// "3 mentions in your documents".
std::string mentionsHeading(std::size_t count);
// What "Search documents" searches for: the name without parenthesised remarks.
std::string searchRequestText(const std::string& name);
// The question "Ask about this" sends.
std::string askQuestion(const std::string& name);

// A mention's first line: its info without surrounding spaces and middle dots; none when empty.
std::optional<std::string> mentionInfoLine(const std::string& info);

}  // namespace zeltara::clinical
