/*
 * Turns failures of the model client into one exception type that carries a kind, a status, the
 * whole payload and a description for the user. The static factories build the description first
 * and then move the payload in. The predicates later work from the kind, status and payload, never
 * from the description, so its wording can change freely.
 */
#include "ZeltCore/processing/OpenAIError.hpp"

#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/Text.hpp"

#include <nlohmann/json.hpp>

#include <optional>

#include <utility>

namespace zelt {

OpenAIError::OpenAIError(Kind kind, int status, std::string payload, const std::string& description)
    : Error(description), kind_(kind), status_(status), payload_(std::move(payload)) {}

namespace {

// The "message" of the service's own error answer ({"error": {"message": ...}}), which says
// what went wrong in a sentence; none for any other body.
std::optional<std::string> serviceMessageIn(const std::string& body) {
    // A body that starts with anything but a brace, even a space, counts as having no message and
    // is not parsed.
    if (body.empty() || body.front() != '{') return std::nullopt;
    try {
        const nlohmann::json answer = parseBoundedJSON(body);
        const auto error = answer.find("error");
        if (error == answer.end() || !error->is_object()) return std::nullopt;
        const auto message = error->find("message");
        if (message == error->end() || !message->is_string() || message->get_ref<const std::string&>().empty())
            return std::nullopt;
        return message->get<std::string>();
    } catch (const std::exception&) {
        // A body that does not parse must not replace the HTTP failure being described, so it just
        // yields no message.
        return std::nullopt;
    }
}

}  // namespace

OpenAIError OpenAIError::http(int status, std::string body) {
    const std::optional<std::string> message = serviceMessageIn(body);
    std::string description =
        "OpenAI HTTP " + std::to_string(status) + ": " + text::graphemePrefix(message ? *message : body, 500);
    // The description is already built from the body, so the body can be moved here uncut.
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

// A 403 with an HTML body counts as a refused key; one with {"error": {"message": "no access"}}
// falls to deniesAccess instead.
bool OpenAIError::refusesKey() const {
    return kind_ == Kind::http && (status_ == 401 || (status_ == 403 && !serviceMessage()));
}

bool OpenAIError::deniesAccess() const { return kind_ == Kind::http && status_ == 403 && serviceMessage(); }

std::optional<std::string> OpenAIError::serviceMessage() const {
    return kind_ == Kind::http ? serviceMessageIn(payload_) : std::nullopt;
}

// Searches the raw body, so it matches at any depth and in bodies that are not JSON.
bool OpenAIError::quotaUsedUp() const {
    return kind_ == Kind::http && payload_.find("insufficient_quota") != std::string::npos;
}

OpenAIError OpenAIError::missingKey() {
    return {Kind::missingKey, 0, {}, "No OpenAI API key. Add one in Settings (or `zelt set-key`)."};
}

}  // namespace zelt
