#include "ZeltCore/library/IndexText.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "ZeltCore/util/Text.hpp"

namespace zelt::IndexText {
namespace {

bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// Decodes the code point at `offset` and moves `offset` past it; malformed bytes read as U+FFFD.
UChar32 next(std::string_view text, std::size_t& offset) {
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(offset);
    U8_NEXT_OR_FFFD(text.data(), i, static_cast<int32_t>(text.size()), c);
    offset = static_cast<std::size_t>(i);
    return c;
}

}  // namespace

std::string trimSpacesAndTabs(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        if (!isSpaceOrTab(next(text, offset))) {
            if (!seen) begin = start;
            seen = true;
            end = offset;
        }
    }
    return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::vector<std::string> words(std::string_view text, bool withMarksAndNumbers) {
    std::vector<std::string> pieces;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) pieces.push_back(std::move(current));
        current.clear();
    };
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        const UChar32 c = next(text, offset);
        bool keep = u_isalpha(c) != 0;
        if (withMarksAndNumbers) {
            keep = keep || isMark(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
        } else if (!keep && isMark(c)) {
            keep = !current.empty();
        }
        if (keep) {
            current.append(text.substr(start, offset - start));
        } else {
            flush();
        }
    }
    flush();
    return pieces;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return text::fold(a, true, false) == text::fold(b, true, false);
}

}  // namespace zelt::IndexText
