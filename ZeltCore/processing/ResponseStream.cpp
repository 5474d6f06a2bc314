/*
 * Turns the bytes of a server-sent event stream into text deltas, passed on at once, and one final
 * JSON response. feed() gives the bytes to the line reader, which calls handleLine() for a line;
 * that either forwards a delta, stores a response or throws. finish() comes last and once, because
 * it moves the stored response out.
 */
#include "ZeltCore/processing/ResponseStream.hpp"

#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <utility>

namespace zelt {

namespace {

// The pointer refers into `value` and lives no longer than it; null covers a non-object, a missing
// key and a value of another type alike.
const std::string* stringAt(const nlohmann::json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

const nlohmann::json* memberAt(const nlohmann::json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace

// The reader's callback holds `this`, so the object must stay at its address; hence no copying.
ResponseStream::ResponseStream(TextHandler onTextDelta, std::stop_token stop)
    : onTextDelta_(std::move(onTextDelta)),
      stop_(std::move(stop)),
      reader_([this](std::string_view line) { handleLine(line); }) {}

void ResponseStream::feed(std::string_view bytes) {
    reader_.feed(bytes);
}

nlohmann::json ResponseStream::finish() {
    reader_.finish();
    if (!finalResponse_) throw OpenAIError::badResponse("the stream ended before the response completed");
    return std::move(*finalResponse_);
}

void ResponseStream::handleLine(std::string_view line) {
    throwIfCancelled(stop_);
    constexpr std::string_view prefix = "data:";
    // A line shorter than the prefix gives a shorter substr, not an exception, and is skipped too.
    if (line.substr(0, prefix.size()) != prefix) return;
    const std::string payload = text::toValidUTF8(text::trimSpacesAndTabs(line.substr(prefix.size())));
    if (payload == "[DONE]") return;

    const std::optional<nlohmann::json> parsed = tryParseBoundedJSON(payload);
    // Unparsable data is passed over without an error; if no response is stored by the end,
    // finish() throws.
    if (!parsed) return;
    const nlohmann::json& event = *parsed;
    const std::string* type = stringAt(event, "type");
    if (!type) return;

    if (*type == "response.output_text.delta") {
        if (const std::string* delta = stringAt(event, "delta")) onTextDelta_(*delta);
    } else if (*type == "response.completed" || *type == "response.incomplete") {
        const nlohmann::json* response = memberAt(event, "response");
        if (response && response->is_object()) {
            finalResponse_ = *response;
        } else {
            // Drops a response stored earlier, so finish() throws instead of returning an outdated
            // one.
            finalResponse_.reset();
        }
    } else if (*type == "response.failed") {
        const nlohmann::json* response = memberAt(event, "response");
        const nlohmann::json* error = response ? memberAt(*response, "error") : nullptr;
        const std::string* message = error ? stringAt(*error, "message") : nullptr;
        throw OpenAIError::badResponse(message ? *message : "the response failed");
    } else if (*type == "error") {
        // The message may stand at the top level or inside "error":
        // {"type":"error","error":{"message":"busy"}} gives "busy". With neither, the whole
        // payload becomes the message.
        if (const std::string* message = stringAt(event, "message")) throw OpenAIError::badResponse(*message);
        const nlohmann::json* error = memberAt(event, "error");
        if (const std::string* message = error ? stringAt(*error, "message") : nullptr)
            throw OpenAIError::badResponse(*message);
        throw OpenAIError::badResponse(payload);
    }
}

}  // namespace zelt
