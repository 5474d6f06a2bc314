#pragma once

// Small text rules shared by the index and the document operations: trimming that keeps line
// breaks, splitting into words of letters, and case-blind equality of tags.

#include <string>
#include <string_view>
#include <vector>

namespace zelt::IndexText {

// Trims the Unicode space separators and the tab at both ends; line breaks stay.
std::string trimSpacesAndTabs(std::string_view text);

// The pieces between characters that are not letters (`withMarksAndNumbers`: not letters,
// combining marks or numbers), empty pieces left out. A combining mark after a letter stays
// with it, so decomposed accents do not split a word.
std::vector<std::string> words(std::string_view text, bool withMarksAndNumbers = false);

// Equal after case folding (diacritics still count).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zelt::IndexText
