/*
 * Reduces subjects to keys that can be compared despite small differences: headerKey joins a day
 * to the subject's letters, marks and digits, and threadKey strips leading reply and forward
 * prefixes.
 */
#include "ZeltCore/mail/MailImportKeys.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace zelt::MailImport {

std::string headerKey(std::string_view day, std::string_view subject) {
    const std::string lowered = text::lower(subject);
    std::string key(day);
    key += "\x1F";
    const auto* s = reinterpret_cast<const uint8_t*>(lowered.data());
    const auto length = static_cast<int32_t>(lowered.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // Bytes that are not valid UTF-8 come out negative and are dropped.
        if (c < 0) continue;
        const auto mask = U_GET_GC_MASK(c);
        // Spaces and punctuation fall away, so "Lab-2 OK" and "lab 2: ok" both give "lab2ok".
        if ((mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0) {
            key.append(lowered, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        }
    }
    return key;
}

std::string threadKey(std::string_view subject) {
    static const text::Regex prefix(R"(^(re|fwd?|fw|aw|odp|preposlan[áa] spr[áa]va)\s*:\s*)", true);
    std::string_view rest = text::trimBlanks(subject);
    // One prefix goes per round: "Re: Fwd: Results" becomes "Fwd: Results", then "Results".
    while (const auto match = prefix.firstMatch(rest)) {
        if (match->end() == 0) break;
        rest.remove_prefix(match->end());
    }
    return text::lower(rest);
}

}  // namespace zelt::MailImport
