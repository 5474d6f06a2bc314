#pragma once

// Plain pieces of text: searching, replacing, splitting and joining UTF-8 strings, and
// splitting into runs of code points by Unicode character class.

#include <unicode/utf8.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::text {

// Calls `visit(codePoint, begin, end)` for every code point, with byte offsets, until it
// returns false; invalid bytes arrive as -1.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (!visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(i))) return;
    }
}

bool contains(std::string_view text, std::string_view part);
// Every occurrence of `from` replaced by `to`, left to right; an empty `from` changes nothing.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);
// The pieces between separators, empty pieces dropped; an empty separator gives the whole text.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// The pieces between separators, empty pieces kept: "a||b" gives "a", "" and "b".
std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Trims any of the given ASCII characters from both ends.
std::string trimCharacters(std::string_view text, std::string_view characters);
// Trims spaces and tabs only (not line breaks) at both ends.
std::string trimSpacesAndTabs(std::string_view text);
// Trims the Unicode space separators (the no-break and thin spaces too) and the tab at both
// ends; line breaks stay.
std::string trimSpaceSeparatorsAndTabs(std::string_view text);
// The first user-perceived character upper-cased, the rest unchanged.
std::string upperFirst(std::string_view text);

// Unicode letters (combining marks continue a letter) and characters of a numeric category.
bool isLetter(char32_t c);
bool isNumber(char32_t c);
// The runs of code points for which `keep` holds, in order; empty runs are dropped.
// Invalid bytes end a run.
std::vector<std::string> splitRuns(std::string_view text, const std::function<bool(char32_t)>& keep);
// Every code point of the text satisfies `test` (invalid bytes never do).
bool allCodePoints(std::string_view text, const std::function<bool(char32_t)>& test);

}  // namespace zelt::text
