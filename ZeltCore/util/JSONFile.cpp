/*
 * Turns JSON values into text and back, and ties that to atomic file writes and whole-file reads.
 * Failed reads and malformed text both come back as nothing, so callers can't tell them apart.
 */
#include "ZeltCore/util/JSONFile.hpp"

namespace zelt {

std::string encodeJSON(const nlohmann::json& value) {
    // Keys come out sorted because nlohmann::json keeps object members in an ordered map.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encodeCompactJSON(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string compactFromEncoded(std::string_view encoded) {
    // The layout puts only spaces and line ends between tokens; inside a string every line end is
    // escaped, and a space is the string's own.
    std::string compact;
    compact.reserve(encoded.size());
    bool inString = false;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (inString) {
            compact += c;
            if (c == '\\' && i + 1 < encoded.size()) {
                // The character after a backslash is copied along with it, so that the quote in \"
                // is not taken for the end of the string.
                compact += encoded[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c != ' ' && c != '\n') {
            compact += c;
            inString = c == '"';
        }
    }
    return compact;
}

std::optional<nlohmann::json> parseJSON(std::string_view text) {
    // With exceptions switched off, a syntax error yields a discarded value, which the next line
    // turns into nothing.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

WrittenFile writeJSONFile(const std::filesystem::path& target, const nlohmann::json& value,
                          AtomicWriteOptions options) {
    return writeFileAtomically(target, encodeJSON(value), options);
}

std::optional<nlohmann::json> readJSONFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parseJSON(*bytes);
}

}  // namespace zelt
