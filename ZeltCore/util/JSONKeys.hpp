#pragma once

// The key style of every JSON file the system writes for itself: a field's camel-case key
// name ("pdfPasswords") is stored as a snake-case key (pdf_passwords), and read back by the
// reverse conversion.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zelt {

// "openaiApiKey" -> "openai_api_key", "pageURL" -> "page_url", "URLPath" -> "url_path".
// A word starts at a capital that follows a non-capital; in a run of capitals followed by a
// lower-case letter the last capital starts the next word. Leading and trailing "_" stay.
std::string snakeCaseKey(std::string_view keyName);

// "openai_api_key" -> "openaiApiKey". A key without "_" between its leading and trailing
// underscores comes back unchanged, so a key already written in camel case is still found.
std::string camelCaseKey(std::string_view jsonKey);

// Copies of `value` with the keys of every object, at every depth, converted.
nlohmann::json withSnakeCaseKeys(const nlohmann::json& value);
nlohmann::json withCamelCaseKeys(const nlohmann::json& value);

}  // namespace zelt
