/*
 * Implements the measurement model's text helpers on top of the core's Unicode functions. Cuts by
 * character go through grapheme prefixes, while splitting works on single bytes.
 */
#include "Zeltara/Measurements/Strings.hpp"

#include "ZeltCore/util/Text.hpp"

namespace zeltara::strings {

std::optional<std::string> nilIfBlank(std::string_view text) {
    std::string trimmed = zelt::text::trim(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::string trimSpacesAndTabs(std::string_view text) { return zelt::text::trimCharacters(text, " \t"); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Gives one piece more than there are separators: "a,,b," becomes "a", "", "b", "", and an empty
// text one empty piece.
std::vector<std::string> splitAll(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        // May equal the text's length after a trailing separator; `substr` accepts that and gives
        // the last, empty piece.
        start = at + 1;
    }
}

std::vector<std::string> splitNonEmpty(std::string_view text, char separator) {
    std::vector<std::string> parts = splitAll(text, separator);
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}

std::string characters(std::string_view text, std::size_t from, std::size_t count) {
    // Serves for its byte length: the cut must fall between characters, not inside one.
    const std::string head = zelt::text::graphemePrefix(text, from);
    return zelt::text::graphemePrefix(text.substr(head.size()), count);
}

std::string capitalizedFirst(std::string_view text) {
    const std::string first = zelt::text::graphemePrefix(text, 1);
    // The rest is cut by the original character's length, since its upper case may take a
    // different number of bytes.
    return zelt::text::upper(first) + std::string(text.substr(first.size()));
}

std::string lowered(std::string_view text) { return zelt::text::nfc(zelt::text::lower(text)); }

}  // namespace zeltara::strings
