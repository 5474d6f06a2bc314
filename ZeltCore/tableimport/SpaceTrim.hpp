#pragma once

// White space as spreadsheet cells and headers use it: the tab and the space separators
// (space, no-break space, ...), but not line breaks.

#include <string>
#include <string_view>

namespace zelt::Spreadsheet {

bool isSpaceOrTab(char32_t c);
// The text without spaces and tabs at either end.
std::string trimSpaces(std::string_view text);
// Empty, or only spaces and tabs.
bool isBlank(std::string_view text);

}  // namespace zelt::Spreadsheet
