/*
 * Prepares text that passes between the model and the tools: cells are flattened to one line, and
 * arguments are checked before use. Unusable input gives an empty optional instead of an
 * exception, so callers must test the result.
 */
#include "ZeltCore/agent/ToolText.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::toolText {

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair, so "a\r\nb" becomes "a b" with one space, not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> selectStatement(std::string_view sql) {
    std::string statement = text::trimCharacters(text::trim(sql), ";");
    // The lowered copy serves the test only; the returned statement keeps its letter case, which
    // matters inside quoted values.
    const std::string lowered = text::lower(statement);
    if (!lowered.starts_with("select") && !lowered.starts_with("with")) return std::nullopt;
    return statement;
}

std::optional<std::string> textArgument(const nlohmann::json& arguments, const char* key) {
    if (!arguments.is_object()) return std::nullopt;
    const auto found = arguments.find(key);
    // A missing key, a null and a number all give nothing; without the type check, `get` would
    // throw on them.
    if (found == arguments.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string readFailure(std::string_view message) {
    return "Error: the records could not be read: " + std::string(message);
}

}  // namespace zelt::toolText
