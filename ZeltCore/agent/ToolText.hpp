#pragma once

// Small conversions shared by the assistant's tools: cells as the model reads them, and
// arguments as the model wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/store/Row.hpp"

namespace zelt::toolText {

// Every line break (CR LF, CR or LF) replaced by one space.
std::string oneLine(std::string_view text);

// The statement trimmed of white space and line breaks, then of ";" at both ends, when it
// begins with "select" or "with" in any letter case; nothing otherwise.
std::optional<std::string> selectStatement(std::string_view sql);

// The argument under `key` when it is a JSON string.
std::optional<std::string> textArgument(const nlohmann::json& arguments, const char* key);

// A tool's answer when its own read of the records failed, with the database's message, so
// that the model never takes a broken read for a missing document or an empty series.
std::string readFailure(std::string_view message);

}  // namespace zelt::toolText
