#pragma once

// Search-result snippets with their matches marked. The full-text index is asked to wrap
// every match in two private-use characters rather than in quotation marks: « and » are
// ordinary punctuation in the user's languages and must be shown as written.

#include <string>
#include <string_view>
#include <vector>

namespace zeltara::snippet {

// The markers to pass to FTS5's snippet(): snippet(t, col, '\uE000', '\uE001', '…', n).
inline constexpr std::string_view openMarker = "\uE000";
inline constexpr std::string_view closeMarker = "\uE001";

struct Run {
    std::string text;
    bool marked = false;
    bool operator==(const Run&) const = default;
};

// The snippet on one line (line feeds become spaces) as plain and marked runs; the markers
// themselves never appear, and an opening marker without a closing one marks to the end.
std::vector<Run> runs(std::string_view snippet);

}  // namespace zeltara::snippet
