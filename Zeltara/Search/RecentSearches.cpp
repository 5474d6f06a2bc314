/*
 * Splits the stored text into entries and rebuilds it with a new query in front; no state is held,
 * so the caller stores the result.
 */
#include "Zeltara/Search/RecentSearches.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::recentSearches {

std::vector<std::string> parse(std::string_view stored) { return zelt::text::split(stored, "\n"); }

std::optional<std::string> remember(std::string_view stored, std::string_view query) {
    // A line break would split the entry when it is read back.
    std::string trimmed = zelt::text::trimSpacesAndTabs(query);
    for (char& c : trimmed) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (zelt::text::graphemeCount(trimmed) < 2) return std::nullopt;
    const std::string folded = zelt::text::fold(trimmed, true, false);
    std::vector<std::string> entries{trimmed};
    for (std::string& entry : parse(stored)) {
        // The new query counts too: with eight others stored, the last is dropped.
        if (entries.size() == kept) break;
        // Compared folded but kept as typed, so the latest spelling wins.
        if (zelt::text::fold(entry, true, false) != folded) entries.push_back(std::move(entry));
    }
    return zelt::text::join(entries, "\n");
}

}  // namespace zeltara::recentSearches
