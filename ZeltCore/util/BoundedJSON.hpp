#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace zelt {

// Answers of the model service are untrusted: nesting deeper than this is refused before a
// recursive copy, comparison or dump could exhaust the stack.
constexpr int maximumJSONDepth = 256;

// Parses JSON; throws nlohmann::json::parse_error for malformed text or too deep nesting.
nlohmann::json parseBoundedJSON(std::string_view text);
// The same, giving nothing instead of throwing.
std::optional<nlohmann::json> tryParseBoundedJSON(std::string_view text);

}  // namespace zelt
