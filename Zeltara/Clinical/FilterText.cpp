/*
 * Folds text so that a filter and a name are compared alike.
 */
#include "Zeltara/Clinical/FilterText.hpp"

#include "ZeltCore/util/Text.hpp"

namespace zeltara::clinical {

std::string folded(std::string_view text) { return zelt::text::fold(text, true, false); }

}  // namespace zeltara::clinical
