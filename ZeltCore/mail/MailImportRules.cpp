/*
 * Decides whether a text is about a family member instead of the record's owner. The text and both
 * name lists are folded the same way, the text is cut into words, and a family name counts only if
 * nothing in the text points back to the owner.
 */
#include "ZeltCore/mail/MailImportRules.hpp"

#include "ZeltCore/util/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace zelt::MailImport {
namespace {

std::string folded(std::string_view text) { return text::lower(text::fold(text)); }

// Maximal runs of letters; everything else separates words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = -1;
    // The loop runs one step past the last byte, with `letter` false, so that a word ending the
    // text is still emitted.
    for (int32_t i = 0; i <= length;) {
        bool letter = false;
        int32_t next = i;
        if (i < length) {
            UChar32 c;
            U8_NEXT(s, next, length, c);
            // U8_NEXT gives a negative value for malformed bytes, which therefore separate words.
            letter = c >= 0 && u_isalpha(c);
        }
        if (letter && start < 0) start = i;
        if (!letter && start >= 0) {
            out.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            start = -1;
        }
        if (i == length) break;
        i = next;
    }
    return out;
}

}  // namespace

std::optional<std::string> Rules::otherPerson(std::string_view text) const {
    if (familyMembers.empty() || ownerNames.empty()) return std::nullopt;
    const std::vector<std::string> textWords = words(folded(text));
    std::vector<std::string> family;
    for (const std::string& member : familyMembers) family.push_back(folded(member));
    std::vector<std::string> owners;
    for (const std::string& owner : ownerNames) owners.push_back(folded(owner));
    auto isFamily = [&](const std::string& word) { return std::find(family.begin(), family.end(), word) != family.end(); };
    auto isOwner = [&](const std::string& word) { return std::find(owners.begin(), owners.end(), word) != owners.end(); };

    // With several family members in the text, the one mentioned first is reported, whatever the
    // list order.
    const auto found = std::find_if(textWords.begin(), textWords.end(), isFamily);
    if (found == textWords.end()) return std::nullopt;
    // This word anywhere in the text rules out a result, even beside a family name.
    if (std::find(textWords.begin(), textWords.end(), "husband") != textWords.end()) return std::nullopt;
    for (std::size_t i = 0; i < textWords.size(); ++i) {
        if (!isOwner(textWords[i])) continue;
        // "Anna Nováková": the owner's surname right after a family member's first name
        // is part of that member's name, not the owner.
        if (i > 0 && isFamily(textWords[i - 1])) continue;
        return std::nullopt;
    }
    // `family` runs parallel to `familyMembers`, so the index leads back to the spelling the user
    // typed.
    for (std::size_t i = 0; i < family.size(); ++i) {
        if (family[i] == *found) return familyMembers[i];
    }
    return std::nullopt;
}

}  // namespace zelt::MailImport
