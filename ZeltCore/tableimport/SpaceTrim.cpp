/*
 * Trims and tests text by code point, so multi-byte spaces are recognised whole.
 */
#include "ZeltCore/tableimport/SpaceTrim.hpp"

#include <unicode/uchar.h>

#include "ZeltCore/util/Strings.hpp"

namespace zelt::Spreadsheet {

bool isSpaceOrTab(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string trimSpaces(std::string_view text) {
    // This start value means that no other character has been seen yet; blank text leaves `begin`
    // past `end` and gives an empty result.
    std::size_t begin = text.size();
    std::size_t end = 0;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        if (c >= 0 && isSpaceOrTab(static_cast<char32_t>(c))) return true;
        if (begin == text.size()) begin = from;
        end = to;
        return true;
    });
    if (begin >= end) return {};
    return std::string(text.substr(begin, end - begin));
}

bool isBlank(std::string_view text) { return trimSpaces(text).empty(); }

}  // namespace zelt::Spreadsheet
