/*
 * Works out what the tag editor shows for a set of documents. Chips and suggestions rest on the
 * same tally, so a tag found on any of the documents becomes a chip and is not suggested.
 */
#include "Zeltara/Documents/TagRules.hpp"

#include <algorithm>
#include <map>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::documents {
namespace {

std::map<std::string, std::size_t> tagCounts(const std::vector<DocRow>& docs) {
    std::map<std::string, std::size_t> counts;
    for (const DocRow& row : docs) {
        for (const std::string& tag : row.tagList()) ++counts[tag];
    }
    return counts;
}

}  // namespace

std::vector<TagChipContent> tagChips(const std::vector<DocRow>& docs) {
    std::vector<TagChipContent> chips;
    for (const auto& [tag, count] : tagCounts(docs)) {
        std::string text = "#" + tag;
        // The count appears only when some documents lack the tag: of three documents, a tag on
        // two reads "#lab (2)", a tag on all three "#lab".
        if (docs.size() >= 2 && count < docs.size()) {
            text += " (" + zelt::numbers::integer(static_cast<std::int64_t>(count)) + ")";
        }
        chips.push_back({tag, std::move(text)});
    }
    std::stable_sort(chips.begin(), chips.end(), [](const TagChipContent& a, const TagChipContent& b) {
        return zelt::text::compareCodePoints(a.tag, b.tag) < 0;
    });
    return chips;
}

// Keeps the order of allTags. With twelve tags, three of them in use, it returns the first eight
// of the other nine.
std::vector<std::string> tagSuggestions(const std::vector<std::string>& allTags, const std::vector<DocRow>& docs) {
    const std::map<std::string, std::size_t> counts = tagCounts(docs);
    std::vector<std::string> suggestions;
    for (const std::string& tag : allTags) {
        if (suggestions.size() == 8) break;
        if (!counts.count(tag)) suggestions.push_back(tag);
    }
    return suggestions;
}

std::vector<std::string> typedTags(const std::string& text) { return zelt::text::split(text, ","); }

}  // namespace zeltara::documents
