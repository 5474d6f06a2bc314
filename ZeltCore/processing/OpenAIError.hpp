#pragma once

#include "ZeltCore/util/Error.hpp"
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
    // The service refused the API key (HTTP 401 or 403): every later request fails the same way.
    bool refusesKey() const;
    // The key's quota is used up (an answer naming "insufficient_quota"): likewise.
    bool quotaUsedUp() const;

private:
    OpenAIError(Kind kind, int status, std::string payload, const std::string& description);

    Kind kind_;
    int status_;
    std::string payload_;
};

}  // namespace zelt
