/*
 * Parses JSON with a limit on nesting, checked by a callback while the parser runs, so that excess
 * depth stops the parse before the whole value is built.
 */
#include "ZeltCore/util/BoundedJSON.hpp"

#include <nlohmann/json.hpp>

namespace zelt {

nlohmann::json parseBoundedJSON(std::string_view text) {
    using json = nlohmann::json;
    json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
        if (depth > maximumJSONDepth && (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
            throw json::parse_error::create(101, 0, "nesting deeper than " + std::to_string(maximumJSONDepth) + " levels", nullptr);
        // True keeps the parsed element; false would silently drop it.
        return true;
    };
    return json::parse(text, limitDepth);
}

std::optional<nlohmann::json> tryParseBoundedJSON(std::string_view text) {
    try {
        return parseBoundedJSON(text);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelt
