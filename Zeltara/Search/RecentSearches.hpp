#pragma once

// The remembered searches: at most eight, newest first, stored as one text of lines under
// "search.recent". Plain functions without Qt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara::recentSearches {

inline constexpr std::size_t kept = 8;

// The stored text as a list; empty lines are dropped.
std::vector<std::string> parse(std::string_view stored);

// The stored text after remembering `query`: trimmed of spaces and tabs, put first, any entry
// equal to it but for case removed, at most `kept` entries. None when it is too short to keep
// (fewer than two characters).
std::optional<std::string> remember(std::string_view stored, std::string_view query);

}  // namespace zeltara::recentSearches
