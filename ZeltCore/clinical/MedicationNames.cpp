/*
 * Reduces a medication name as written to the words that identify the drug. parseMedName cuts
 * remarks off the text, reads a generic from the first closed parenthesis, and passes what is left
 * to identifyingWords, which filters it through the tables of MedicationWords. Each step works on
 * the text the one before it left, so their order decides the result.
 */
#include "ZeltCore/clinical/MedicationNames.hpp"

#include <algorithm>

#include "ZeltCore/clinical/ClinicalText.hpp"
#include "ZeltCore/clinical/MedicationWords.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Clinical {
namespace {

// Keeps the text before the first occurrence of `marker`.
void cutAt(std::string& name, std::string_view marker) {
    const std::size_t position = name.find(marker);
    if (position != std::string::npos) name.resize(position);
}

}  // namespace

std::vector<std::string> identifyingWords(std::string_view value) {
    const std::string lowered = detail::replaceAll(text::lower(text::nfc(value)), "-", " ");
    std::vector<std::string> kept;
    bool afterNumber = false;
    for (std::string word : detail::words(lowered)) {
        // The correction comes before the table checks, so the corrected spelling is what they
        // see.
        if (auto fix = wordFixes().find(word); fix != wordFixes().end()) word = fix->second;
        // The flag outlasts a unit, so "500 mg x" loses both units, while a unit word with no
        // number before it is kept.
        if (detail::beginsWithNumber(word)) {
            afterNumber = true;
        } else if (afterNumber && unitWords().contains(word)) {
            // "500 mg", "2 x 1": a unit right after a number goes with it.
        } else if (formWords().contains(word)) {
            afterNumber = false;
        } else {
            kept.push_back(std::move(word));
            afterNumber = false;
        }
    }
    // "amlodipine besylate" becomes "amlodipine", but "calcium" alone stays, since dropping it
    // would leave nothing.
    std::vector<std::string> withoutSalts;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(withoutSalts),
                 [](const std::string& word) { return !saltWords().contains(word); });
    return withoutSalts.empty() ? kept : withoutSalts;
}

ParsedMedName parseMedName(std::string_view name) {
    static const text::Regex bracketed(R"(\[[^\]]*\])");
    std::string t = bracketed.replaceAll(text::nfc(name), "");
    // The dashes need spaces around them, so the hyphen of "Depo-Medrol" does not cut the name.
    cutAt(t, " \u2014 ");
    cutAt(t, " \u2013 ");
    cutAt(t, " - ");
    if (const std::size_t semicolon = t.find(';'); semicolon != std::string::npos) {
        // A ";" inside a parenthesis that is still open stays.
        const std::string before = t.substr(0, semicolon);
        if (!detail::contains(before, "(") || detail::contains(before, ")")) t = before;
    }

    std::optional<std::string> generic;
    if (const std::size_t open = t.find('('); open != std::string::npos) {
        const std::size_t close = t.find(')', open + 1);
        if (close != std::string::npos) {
            const std::string inner = text::lower(t.substr(open + 1, close - open - 1));
            const auto innerWords =
                detail::splitRuns(inner, [](char32_t c) { return detail::isLetter(c) || c == U'/'; });
            const bool remark = std::any_of(innerWords.begin(), innerWords.end(),
                                            [](const std::string& word) { return notGeneric().contains(word); });
            const bool wordy = detail::allCodePoints(inner, [](char32_t c) {
                return detail::isLetter(c) || c == U' ' || c == U'/' || c == U'-';
            });
            // "/" counts as a word character here, so "amoxicillin / clavulanate" is three words
            // and becomes "amoxicillin/clavulanate". Without a slash only the first word is taken.
            // Digits, as in "(500 mg)", rule a generic out.
            if (!innerWords.empty() && innerWords.size() <= 3 && !remark && wordy) {
                generic = detail::contains(inner, "/") ? detail::replaceAll(inner, " ", "") : innerWords.front();
            }
            // The parenthesis and everything after it go, even when no generic was accepted.
            t.resize(open);
        }
    }
    cutAt(t, ", ");
    const std::string display = detail::trimCharacters(t, " ,");

    static const text::Regex separators(R"(\s+(with|and|plus)\s+|\s*\+\s*|\s*/\s*)");
    const auto parts = detail::split(separators.replaceAll(text::lower(display), "\x1F"), "\x1F");
    if (parts.size() == 2) {
        const auto a = identifyingWords(parts[0]);
        const auto b = identifyingWords(parts[1]);
        // "Telmisartan 80 mg + Amlodipine 5 mg" gives "telmisartan/amlodipine", in the order
        // written. If either side has more or fewer than one word, the whole display text is
        // reduced instead.
        if (a.size() == 1 && b.size() == 1) {
            return ParsedMedName{a[0] == b[0] ? a[0] : a[0] + "/" + b[0], generic, display};
        }
    }
    const std::string base = detail::join(identifyingWords(display), " ");
    // "DepoMedrol" is looked up as "depomedrol" and gets the base "depo medrol", the same one
    // "Depo-Medrol" yields.
    if (auto fix = spellingFixes().find(base); fix != spellingFixes().end()) {
        return ParsedMedName{fix->second.base, generic, fix->second.display};
    }
    return ParsedMedName{base, generic, display};
}

}  // namespace zelt::Clinical
