#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/processing/ResponseStream.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace zelt {

namespace {

using json = nlohmann::json;

constexpr std::size_t streamedErrorBytes = 20'001;

// A used-up quota stays used up however often it is asked.
bool worthRetrying(int status, const std::string& body) {
    return RetryPolicy::isRetryableStatus(status) && body.find("insufficient_quota") == std::string::npos;
}

// The answer of a 200: an object is the result; a list is an unexpected answer; anything
// else is the reader's own error.
json objectFromAnswer(const std::string& text) {
    json answer = parseBoundedJSON(text);
    if (answer.is_object()) return answer;
    if (answer.is_array()) throw OpenAIError::badResponse(text);
    throw json::parse_error::create(101, 0, "the top-level value is neither an object nor an array", nullptr);
}

// A list whose elements are all objects; anything else counts as empty.
const json& objectList(const json& holder, const char* key) {
    static const json empty = json::array();
    if (!holder.is_object()) return empty;
    auto it = holder.find(key);
    if (it == holder.end() || !it->is_array()) return empty;
    for (const json& element : *it)
        if (!element.is_object()) return empty;
    return *it;
}

const std::string* textAt(const json& holder, const char* key) {
    if (!holder.is_object()) return nullptr;
    auto it = holder.find(key);
    if (it == holder.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

std::int64_t integerAt(const json& holder, const char* key) {
    if (!holder.is_object()) return 0;
    auto it = holder.find(key);
    if (it == holder.end()) return 0;
    if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
    if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::int64_t(it->get<std::uint64_t>());
    return 0;
}

}  // namespace

json OpenAIClient::Part::json() const {
    nlohmann::json part = nlohmann::json::object();
    if (kind == Kind::text) {
        part["type"] = "input_text";
        part["text"] = value;
    } else {
        part["type"] = "input_image";
        part["image_url"] = "data:image/jpeg;base64," + base64Encode(value);
        part["detail"] = "high";
    }
    return part;
}

bool OpenAIClient::takesReasoning(const std::string& model) {
    return model.starts_with("gpt-5") || model.starts_with("o") || model.starts_with("gpt-6");
}

std::string OpenAIClient::defaultBaseURL() {
    const char* configured = std::getenv("Zelt_OPENAI_BASE_URL");
    std::string url = configured && *configured ? configured : "https://api.openai.com";
    while (url.ends_with('/')) url.pop_back();
    return url;
}

OpenAIClient::OpenAIClient(std::string apiKey, Options options)
    : apiKey_(std::move(apiKey)),
      baseURL_(options.baseURL.empty() ? defaultBaseURL() : std::move(options.baseURL)),
      retry_(std::move(options.waiter)),
      session_(std::make_shared<const HTTPSession>(options.timeouts)) {
    while (baseURL_.ends_with('/')) baseURL_.pop_back();
}

HTTPRequest OpenAIClient::request(std::string method, std::string_view path, std::string body) const {
    HTTPRequest request;
    request.url = baseURL_ + "/v1/" + std::string(path);
    request.headers.push_back("Authorization: Bearer " + apiKey_);
    if (method == "POST") request.headers.emplace_back("Content-Type: application/json");
    request.method = std::move(method);
    request.body = std::move(body);
    return request;
}

json OpenAIClient::post(std::string_view path, const nlohmann::json& body, std::stop_token stop) const {
    // dump() throws on text that is not UTF-8, before anything is sent.
    const HTTPRequest sent = request("POST", path, body.dump());
    RetryPolicy::Attempts attempts = retry_.start();
    for (;;) {
        HTTPResponse response;
        try {
            response = session_->send(sent, stop);
        } catch (const NetworkError& error) {
            if (!error.isTransient() || !attempts.waitBeforeNext(stop)) throw;
            continue;
        }
        std::string text = text::toValidUTF8(response.body);
        if (response.status == 200) return objectFromAnswer(text);
        if (worthRetrying(response.status, text) && attempts.waitBeforeNext(stop)) continue;
        throw OpenAIError::http(response.status, std::move(text));
    }
}

OpenAIClient::StructuredOutput OpenAIClient::structuredOutput(const std::string& model, const std::string& instructions,
                                                              const std::vector<Part>& parts,
                                                              const std::string& schemaName, const nlohmann::json& schema,
                                                              const std::optional<std::string>& effort,
                                                              std::stop_token stop) const {
    json content = json::array();
    for (const Part& part : parts) content.push_back(part.json());
    json message = json::object();
    message["role"] = "user";
    message["content"] = std::move(content);

    json format = json::object();
    format["type"] = "json_schema";
    format["name"] = schemaName;
    format["schema"] = schema;
    format["strict"] = true;

    json body = json::object();
    body["model"] = model;
    body["instructions"] = instructions;
    body["input"] = json::array({std::move(message)});
    body["text"] = json::object({{"format", std::move(format)}});
    body["max_output_tokens"] = 64000;
    body["store"] = false;
    if (effort && takesReasoning(model)) body["reasoning"] = json::object({{"effort", *effort}});

    const json answer = post("responses", body, std::move(stop));

    if (const std::string* status = textAt(answer, "status"); status && *status == "incomplete") {
        const std::string* reason = nullptr;
        if (auto details = answer.find("incomplete_details"); details != answer.end()) reason = textAt(*details, "reason");
        throw OpenAIError::incomplete(reason ? *reason : "unknown");
    }

    std::string outputText;
    for (const json& item : objectList(answer, "output")) {
        const std::string* type = textAt(item, "type");
        if (!type || *type != "message") continue;
        for (const json& element : objectList(item, "content")) {
            const std::string* kind = textAt(element, "type");
            if (!kind) continue;
            if (*kind == "output_text") {
                if (const std::string* text = textAt(element, "text")) outputText += *text;
            } else if (*kind == "refusal") {
                if (const std::string* refusal = textAt(element, "refusal"))
                    throw OpenAIError::badResponse("refusal: " + *refusal);
            }
        }
    }
    if (outputText.empty()) throw OpenAIError::badResponse("empty output");

    TokenUsage usage;
    if (auto found = answer.find("usage"); found != answer.end()) {
        usage.input = integerAt(*found, "input_tokens");
        usage.output = integerAt(*found, "output_tokens");
    }
    return {std::move(outputText), usage};
}

OpenAIError OpenAIClient::decodeFailed(const std::exception& error, const std::string& outputText) {
    return OpenAIError::badResponse("decode failed: " + std::string(error.what()) + " \u2014 " +
                                    text::graphemePrefix(outputText, 300));
}

std::vector<std::string> OpenAIClient::listModels(std::stop_token stop) const {
    const HTTPResponse response = session_->send(request("GET", "models", {}), stop);
    if (response.status != 200) throw OpenAIError::http(response.status, text::toValidUTF8(response.body));
    const json answer = parseBoundedJSON(response.body);

    std::vector<std::string> identifiers;
    for (const json& model : objectList(answer, "data"))
        if (const std::string* id = textAt(model, "id")) identifiers.push_back(*id);
    std::sort(identifiers.begin(), identifiers.end(),
              [](const std::string& a, const std::string& b) { return text::compareCodePoints(a, b) < 0; });
    return identifiers;
}

json OpenAIClient::streamResponse(const nlohmann::json& body, const TextHandler& onTextDelta, std::stop_token stop) const {
    json streamed = body;
    streamed["stream"] = true;
    HTTPRequest sent = request("POST", "responses", streamed.dump());
    sent.headers.emplace_back("Accept: text/event-stream");

    ResponseStream events(onTextDelta, stop);
    std::string errorBytes;
    const int status = session_->stream(sent, stop, [&](int status, std::string_view bytes) {
        if (status == 200) {
            events.feed(bytes);
            return true;
        }
        errorBytes.append(bytes.substr(0, streamedErrorBytes - errorBytes.size()));
        return errorBytes.size() < streamedErrorBytes;
    });
    if (status == 200) return events.finish();

    std::string text = text::toValidUTF8(errorBytes);
    if (worthRetrying(status, text)) return post("responses", body, std::move(stop));
    throw OpenAIError::http(status, std::move(text));
}

}  // namespace zelt
