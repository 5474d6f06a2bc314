#pragma once

// Fixed word tables of the condition list.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zelt::Clinical {

// Words that never count as comparison words.
const std::set<std::string>& stopWords();
// Comparison words (already cut to 8 characters) that mark a different kind of a condition.
const std::set<std::string>& differentKind();
// Words replaced by a common word before comparison.
const std::map<std::string, std::string>& synonyms();

struct BodyRegion {
    std::string name;
    bool sided = false;
    std::vector<std::string> words;
};
// In the order they are tried.
const std::vector<BodyRegion>& bodyRegions();

}  // namespace zelt::Clinical
