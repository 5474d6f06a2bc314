#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zeltara::timeline {

using WordSet = std::set<std::string>;

// The lower-cased runs of letters and digits of a title; with `shortWords` false, those of
// fewer than three characters are left out.
WordSet titleWords(const std::optional<std::string>& text, bool shortWords = false);
// Both non-empty and sharing at least 60 % of the words either has.
bool similarWords(const WordSet& a, const WordSet& b);
std::size_t commonCount(const WordSet& a, const WordSet& b);

}  // namespace zeltara::timeline
