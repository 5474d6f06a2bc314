#include "ZeltCore/library/IndexText.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::IndexText {

std::string trimSpacesAndTabs(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t from, std::size_t to) {
        if (c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR)) return true;
        begin = std::min(begin, from);
        end = to;
        return true;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return text::fold(a, true, false) == text::fold(b, true, false);
}

}  // namespace zelt::IndexText
