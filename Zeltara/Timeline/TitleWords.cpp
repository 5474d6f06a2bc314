/*
 * Turns titles into sets of words and compares two such sets by the share of words they have in
 * common; a word repeated within a title counts once.
 */
#include "Zeltara/Timeline/TitleWords.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::timeline {

WordSet titleWords(const std::optional<std::string>& text, bool shortWords) {
    WordSet words;
    if (!text || text->empty()) return words;
    const auto runs = zelt::text::splitRuns(zelt::text::lower(*text), [](char32_t c) {
        return zelt::text::isLetter(c) || zelt::text::isNumber(c);
    });
    for (const auto& run : runs) {
        if (shortWords || zelt::text::graphemeCount(run) >= 3) words.insert(run);
    }
    return words;
}

std::size_t commonCount(const WordSet& a, const WordSet& b) {
    std::size_t common = 0;
    for (const auto& word : a) common += b.count(word);
    return common;
}

bool similarWords(const WordSet& a, const WordSet& b) {
    if (a.empty() || b.empty()) return false;
    const std::size_t common = commonCount(a, b);
    // Shared words sit in both sizes, so they come off once: sets of 3 and 4 words sharing 3 give
    // 4, and 15 >= 12 passes.
    const std::size_t either = a.size() + b.size() - common;
    // common / either >= 0.6, in integers
    return common * 5 >= either * 3;
}

}  // namespace zeltara::timeline
