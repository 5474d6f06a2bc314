#pragma once

// Small text rules shared by the index and the document operations: trimming that keeps line
// breaks, and case-blind equality of tags.

#include <string>
#include <string_view>

namespace zelt::IndexText {

// Trims the Unicode space separators and the tab at both ends; line breaks stay.
std::string trimSpacesAndTabs(std::string_view text);

// Equal after case folding (diacritics still count).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zelt::IndexText
