#pragma once

// Case-blind equality of tags, shared by the index and the document operations.

#include <string>
#include <string_view>

namespace zelt::IndexText {

// Equal after case folding (diacritics still count).
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zelt::IndexText
