/*
 * Splits text into words and reads numbers from it one code point at a time; the callbacks return
 * false to end the walk early.
 */
#include "ZeltCore/clinical/ClinicalText.hpp"

#include <unicode/uchar.h>

#include <climits>

#include "ZeltCore/util/Strings.hpp"

namespace zelt::Clinical::detail {

std::vector<std::string> words(std::string_view text) {
    return splitRuns(text, [](char32_t c) { return isLetter(c) || isNumber(c); });
}

bool beginsWithNumber(std::string_view text) {
    bool number = false;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        number = c >= 0 && isNumber(static_cast<char32_t>(c));
        return false;
    });
    return number;
}

long long firstNumberRun(std::string_view text) {
    long long value = 0;
    bool inRun = false;
    bool readable = true;
    text::forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        const bool number = c >= 0 && isNumber(static_cast<char32_t>(c));
        // Text before the run is skipped and the first other character after it stops the walk, so
        // "ab12c3" gives 12.
        if (!number) return !inRun;  // the run has ended
        inRun = true;
        const int digit = u_charDigitValue(c);
        // Tested before multiplying, so the sum below cannot overflow. An unreadable run gives 0,
        // not the digits read so far.
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER || digit < 0 || value > (LLONG_MAX - digit) / 10) {
            readable = false;
            return false;
        }
        value = value * 10 + digit;
        return true;
    });
    return inRun && readable ? value : 0;
}

}  // namespace zelt::Clinical::detail
