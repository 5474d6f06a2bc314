#pragma once

// What the tag editor shows for a set of documents: plain functions, no widgets.

#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::documents {

struct TagChipContent {
    std::string tag;
    std::string text;  // "#tag", or "#tag (2)" when only some of several documents carry it

    bool operator==(const TagChipContent&) const = default;
};

// One chip per tag on the documents (compared exactly), ascending as plain text.
std::vector<TagChipContent> tagChips(const std::vector<DocRow>& docs);
// The library's tags (most used first) not on the documents, at most eight.
std::vector<std::string> tagSuggestions(const std::vector<std::string>& allTags, const std::vector<DocRow>& docs);
// The add field's text split at commas, empty pieces dropped, nothing trimmed.
std::vector<std::string> typedTags(const std::string& text);

}  // namespace zeltara::documents
