/*
 * Cuts, joins, trims and classifies UTF-8 text. Functions that must know characters decode code
 * points, through forEachCodePoint or ICU's own macros, and treat an invalid byte as a negative
 * value that belongs to no class; the others compare bytes. The strings returned are copies,
 * except that trimBlanks returns a view into its argument, which must outlive it.
 */
#include "ZeltCore/util/Strings.hpp"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "ZeltCore/util/Text.hpp"

namespace zelt::text {
bool isLetter(char32_t c) {
    // Marks count too, so that with this test a decomposed accent, "e" followed by U+0301, does
    // not end a run in splitRuns.
    const auto code = static_cast<UChar32>(c);
    return u_isUAlphabetic(code) || (U_GET_GC_MASK(code) & U_GC_M_MASK) != 0;
}

// The mask covers all numeric categories, so "²" and "½" pass as well as decimal digits.
bool isNumber(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

std::vector<std::string> splitRuns(std::string_view text, const std::function<bool(char32_t)>& keep) {
    std::vector<std::string> runs;
    std::string current;
    forEachCodePoint(text, [&](UChar32 c, std::size_t begin, std::size_t end) {
        // Invalid bytes are ruled out before the cast, which would turn -1 into a huge char32_t.
        if (c >= 0 && keep(static_cast<char32_t>(c))) {
            current.append(text.substr(begin, end - begin));
        } else if (!current.empty()) {
            runs.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next run.
            current.clear();
        }
        return true;
    });
    // A run that reaches the end of the text has no character behind it to push it.
    if (!current.empty()) runs.push_back(std::move(current));
    return runs;
}

bool allCodePoints(std::string_view text, const std::function<bool(char32_t)>& test) {
    // Stays true for an empty text, where no code point can fail.
    bool all = true;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        all = c >= 0 && test(static_cast<char32_t>(c));
        return all;
    });
    return all;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator is found everywhere without moving on; there is nothing to split at.
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        // Passes the end after the last piece, which stops the loop: "a,,b" split at "," looks
        // from 0, 2 and 3, drops the empty piece at 2 and stops at 5.
        start = end + separator.size();
    }
    return pieces;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Goes on behind the inserted text, so a `to` that contains `from` is not replaced again:
        // "a" to "aa" turns "aba" into "aabaa".
        position += to.size();
    }
    return text;
}

std::string trimCharacters(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::string trimSpacesAndTabs(std::string_view text) { return trimCharacters(text, " \t"); }

bool isBlank(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

std::string_view trimBlanks(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !isBlank(static_cast<char32_t>(c))) break;
        start = next;
    }
    int32_t end = length;
    // For a text of blanks only, `start` already equals `length`, so this loop does not run and
    // the view is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, start, previous, c);
        if (c < 0 || !isBlank(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are 0x80 or above and pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // `start` may equal the size here, which substr allows: "a," gives "a" and "", and an
            // empty text gives one empty piece.
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string upperFirst(std::string_view text) {
    const std::string first = graphemePrefix(text, 1);
    // The prefix is an unchanged copy of the leading bytes, so its size is where the rest begins;
    // the upper-case form may differ in length: "ßa" becomes "SSa".
    return upper(first) + std::string(text.substr(first.size()));
}

}  // namespace zelt::text
