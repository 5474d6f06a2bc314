#pragma once

#include "ZeltCore/net/SSELineReader.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace zelt {

// Reads the server-sent events of one streamed Responses API answer: passes text deltas on
// as they arrive and keeps the last completed (or incomplete) response.
class ResponseStream final {
public:
    using TextHandler = std::function<void(const std::string& delta)>;

    ResponseStream(TextHandler onTextDelta, std::stop_token stop);
    ResponseStream(const ResponseStream&) = delete;
    ResponseStream& operator=(const ResponseStream&) = delete;

    // Handles every line that `bytes` completes. Throws OpenAIError for a failed response or
    // an error event, Cancelled when the stop token is requested before a line.
    void feed(std::string_view bytes);
    // At the end of the stream: the final response, or OpenAIError when none arrived.
    nlohmann::json finish();

private:
    void handleLine(std::string_view line);

    TextHandler onTextDelta_;
    std::stop_token stop_;
    SSELineReader reader_;
    std::optional<nlohmann::json> finalResponse_;
};

}  // namespace zelt
