/*
 * Compares two tags by folding both with the same flags, then testing equality.
 */
#include "ZeltCore/library/IndexText.hpp"

#include "ZeltCore/util/Text.hpp"

namespace zelt::IndexText {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return text::fold(a, true, false) == text::fold(b, true, false);
}

}  // namespace zelt::IndexText
