#pragma once

#include "ZeltCore/util/Error.hpp"
#include <optional>
#include <stdexcept>
#include <string>

namespace zelt {

// The model client's own failures; what() is the description the user sees.
class OpenAIError final : public Error {
public:
    enum class Kind { http, badResponse, incomplete, missingKey };

    static OpenAIError http(int status, std::string body);
    static OpenAIError badResponse(std::string text);
    static OpenAIError incomplete(std::string reason);
    static OpenAIError missingKey();

    Kind kind() const { return kind_; }
    // The HTTP status of `http`, 0 for the other kinds.
    int status() const { return status_; }
    // The whole payload: the body of `http`, the text of `badResponse`, the reason of `incomplete`.
    const std::string& payload() const { return payload_; }
    // The service refused the API key (HTTP 401, or a 403 without a message of its own): every
    // later request fails the same way.
    bool refusesKey() const;
    // A 403 whose reason the service gives (no access to the model, say): later requests of
    // the same kind fail the same way, and its message says why.
    bool deniesAccess() const;
    // The "message" of the service's own error answer ({"error": {"message": ...}}), which
    // says in a sentence what went wrong; none for any other payload.
    std::optional<std::string> serviceMessage() const;
    // The key's quota is used up (an answer naming "insufficient_quota"): likewise.
    bool quotaUsedUp() const;

private:
    OpenAIError(Kind kind, int status, std::string payload, const std::string& description);

    Kind kind_;
    int status_;
    std::string payload_;
};

}  // namespace zelt
