/*
 * Splits a search snippet into plain and marked runs in one pass from left to right, looking for
 * an opening marker and then for the closing one after it. Every piece goes through append, which
 * strips stray markers and drops a piece left empty, so no run has empty text.
 */
#include "Zeltara/Views/SnippetHighlight.hpp"

namespace zeltara::snippet {
namespace {

// A marker out of place (a stray closing one, an opening one inside a match) is dropped:
// it is not a character of the text.
std::string withoutMarkers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Near the end substr returns fewer bytes than a marker holds, which cannot match, so no
        // separate length check is needed.
        if (text.substr(i, openMarker.size()) == openMarker) {
            i += openMarker.size();
        } else if (text.substr(i, closeMarker.size()) == closeMarker) {
            i += closeMarker.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

void append(std::vector<Run>& out, std::string_view text, bool marked) {
    std::string clean = withoutMarkers(text);
    if (!clean.empty()) out.push_back({std::move(clean), marked});
}

}  // namespace

std::vector<Run> runs(std::string_view snippet) {
    std::string line(snippet);
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    std::vector<Run> out;
    std::string_view rest = line;
    while (!rest.empty()) {
        const auto open = rest.find(openMarker);
        if (open == std::string_view::npos) {
            append(out, rest, false);
            break;
        }
        append(out, rest.substr(0, open), false);
        rest.remove_prefix(open + openMarker.size());
        const auto close = rest.find(closeMarker);
        // Without a closing marker `close` is npos, and substr then takes all that is left. With
        // both markers around the b of "abc", the runs are a plain, b marked, c plain.
        append(out, rest.substr(0, close), true);
        rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + closeMarker.size());
    }
    return out;
}

}  // namespace zeltara::snippet
