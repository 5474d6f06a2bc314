#include "ZeltCore/processing/OpenAIError.hpp"

#include "ZeltCore/util/Text.hpp"

#include <utility>

namespace zelt {

OpenAIError::OpenAIError(Kind kind, int status, std::string payload, const std::string& description)
    : Error(description), kind_(kind), status_(status), payload_(std::move(payload)) {}

OpenAIError OpenAIError::http(int status, std::string body) {
    std::string description = "OpenAI HTTP " + std::to_string(status) + ": " + text::graphemePrefix(body, 500);
    return {Kind::http, status, std::move(body), description};
}

OpenAIError OpenAIError::badResponse(std::string text) {
    std::string description = "Unexpected OpenAI response: " + text::graphemePrefix(text, 500);
    return {Kind::badResponse, 0, std::move(text), description};
}

OpenAIError OpenAIError::incomplete(std::string reason) {
    std::string description = "OpenAI response incomplete: " + reason;
    return {Kind::incomplete, 0, std::move(reason), description};
}

OpenAIError OpenAIError::missingKey() {
    return {Kind::missingKey, 0, {}, "No OpenAI API key. Add one in Settings (or `zelt set-key`)."};
}

}  // namespace zelt
