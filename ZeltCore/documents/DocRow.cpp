/*
 * Splits a row's stored tags at commas, absent tags giving an empty list.
 */
#include "ZeltCore/documents/DocRow.hpp"

#include "ZeltCore/util/Strings.hpp"

namespace zelt {

std::vector<std::string> DocRow::tagList() const {
    if (!tags) return {};
    return text::split(*tags, ",");
}

}  // namespace zelt
