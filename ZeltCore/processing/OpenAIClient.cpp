/*
 * Builds JSON requests for the model service, sends them whole or as an event stream, and turns
 * answers and failures into values or into errors worded for the user. post() and streamResponse()
 * run their attempts through withRetries(), which repeats failures that may pass; listModels()
 * sends once. An attempt goes through send() or stream(), which first register with the Watch
 * shared by the client's concurrent requests, so that a long silence is announced once between
 * them. Fields of a parsed answer are read through objectList(), textAt() and integerAt(), which
 * give an empty value rather than throw when a field is absent or of another type.
 */
#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/processing/ResponseStream.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

namespace zelt {

namespace {

using json = nlohmann::json;

// Upper bound on the error body that streamResponse() keeps of an answer other than 200.
constexpr std::size_t streamedErrorBytes = 20'001;

// A used-up quota stays used up however often it is asked.
bool worthRetrying(int status, const std::string& body) {
    // A plain search of the body, so the marker counts wherever it stands and the body need not be
    // JSON.
    return RetryPolicy::isRetryableStatus(status) && body.find("insufficient_quota") == std::string::npos;
}

// The start of an answer that is not JSON, for the user: the reader's own message says little.
OpenAIError unreadable(const std::string& text) { return OpenAIError::badResponse(text::graphemePrefix(text, 200)); }

// The answer of a 200: an object is the result; a list, or anything that is not JSON with an
// object or a list at the top, is an unexpected answer.
json objectFromAnswer(const std::string& text) {
    json answer;
    try {
        answer = parseBoundedJSON(text);
    } catch (const json::exception&) {
        throw unreadable(text);
    }
    if (answer.is_object()) return answer;
    // A list keeps its whole text in the error; a bare value such as 42 parses too, but falls
    // through and is shortened like text that is not JSON.
    if (answer.is_array()) throw OpenAIError::badResponse(text);
    throw unreadable(text);
}

// Why an attempt that may pass failed, in the user's words.
std::string transportReason(const NetworkError& error) {
    // The kinds without words of their own are listed instead of covered by a default, so that a
    // compiler can warn when a new kind is added.
    switch (error.kind()) {
        case NetworkError::Kind::timedOut: return "The model service did not answer in time";
        case NetworkError::Kind::connectionLost: return "The connection to the model service was lost";
        case NetworkError::Kind::notConnected: return "There is no network connection";
        case NetworkError::Kind::unreachable:
        case NetworkError::Kind::insecure:
        case NetworkError::Kind::notHTTP:
        case NetworkError::Kind::other: break;
    }
    return "The request to the model service failed";
}

// The same after part of the answer had been passed on, when no other attempt may follow.
std::string transportReasonWhileAnswering(const NetworkError& error) {
    // Chosen by withRetries() once its `answering` callback reports true; the sentences differ
    // from transportReason() because the user already sees part of an answer.
    switch (error.kind()) {
    case NetworkError::Kind::timedOut:
        return "The model service fell silent while the answer was being written";
    case NetworkError::Kind::connectionLost:
        return "The connection to the model service was lost while the answer was being written";
    case NetworkError::Kind::notConnected:
        return "The network connection was lost while the answer was being written";
    case NetworkError::Kind::unreachable:
    case NetworkError::Kind::insecure:
    case NetworkError::Kind::notHTTP:
    case NetworkError::Kind::other:
        break;
    }
    return "The request to the model service failed while the answer was being written";
}

// A list whose elements are all objects; anything else counts as empty.
const json& objectList(const json& holder, const char* key) {
    // Static, because the function returns a reference: the empty list must outlive the call. Any
    // other result points into `holder` and lives only as long as it does.
    static const json empty = json::array();
    if (!holder.is_object()) return empty;
    auto it = holder.find(key);
    if (it == holder.end() || !it->is_array()) return empty;
    // One stray element discards the whole list: an object followed by the number 3 gives no
    // elements, not one. Callers may therefore use each element as an object without checking.
    for (const json& element : *it)
        if (!element.is_object()) return empty;
    return *it;
}

// Null when `holder` is not an object, or the field is missing or not a string. The pointer leads
// into `holder`, without a copy, and must not outlive it.
const std::string* textAt(const json& holder, const char* key) {
    if (!holder.is_object()) return nullptr;
    auto it = holder.find(key);
    if (it == holder.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

// The JSON library stores a parsed integer that is not negative as unsigned, so both forms are
// read. A missing field, a fraction such as 12.0, or a value beyond the signed range
// (9223372036854775808 is the first) gives 0 instead of a wrapped number.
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
    // The type is spelled in full because inside this method `json` names the method itself, not
    // the alias.
    nlohmann::json part = nlohmann::json::object();
    if (kind == Kind::text) {
        part["type"] = "input_text";
        part["text"] = value;
    } else {
        part["type"] = "input_image";
        // `value` must already hold JPEG bytes, as the media type is fixed. Base64 writes 4
        // characters for every 3 bytes, so a picture of 3 MB adds 4 MB to the request body.
        part["image_url"] = "data:image/jpeg;base64," + base64Encode(value);
        part["detail"] = "high";
    }
    return part;
}

// Goes by the start of the name alone: "gpt-5-mini" and any name beginning with "o" pass,
// "gpt-4.1" does not. structuredOutput() leaves the effort out for a model that fails this test.
bool OpenAIClient::takesReasoning(const std::string& model) {
    return model.starts_with("gpt-5") || model.starts_with("o") || model.starts_with("gpt-6");
}

std::string OpenAIClient::defaultBaseURL() {
    const char* configured = std::getenv("Zelt_OPENAI_BASE_URL");
    // A variable that is set but empty counts as unset. Trailing slashes go because request() puts
    // "/v1/" straight after the base.
    std::string url = configured && *configured ? configured : "https://api.openai.com";
    while (url.ends_with('/')) url.pop_back();
    return url;
}

// What the requests of one client share to measure silence; `lock` guards both other fields.
// `heard` is the last time anything arrived, or the last time the silence was announced or began
// to count.
struct OpenAIClient::Watch {
    std::mutex lock;
    int listening = 0;  // requests waiting for their answer
    std::chrono::steady_clock::time_point heard;
};

// An address given in the options may still end in slashes, which the loop in the body removes;
// defaultBaseURL() has already removed its own.
OpenAIClient::OpenAIClient(std::string apiKey, Options options)
    : apiKey_(std::move(apiKey)),
      baseURL_(options.baseURL.empty() ? defaultBaseURL() : std::move(options.baseURL)),
      retry_(std::move(options.waiter), options.retryLimits),
      session_(std::make_shared<const HTTPSession>(options.timeouts)),
      onNotice_(std::move(options.onNotice)),
      stillWaitingAfter_(options.stillWaitingAfter),
      watch_(std::make_shared<Watch>()) {
    while (baseURL_.ends_with('/')) baseURL_.pop_back();
}

void OpenAIClient::notify(const std::string& notice) const {
    if (onNotice_) onNotice_(notice);
}

// Registers a request as waiting for as long as the returned token lives. The caller must hold the
// token in a named variable across the whole exchange, or the request is counted out at once.
std::shared_ptr<void> OpenAIClient::listen() const {
    {
        // The silence is counted from the first of the requests that wait at once.
        std::lock_guard guard(watch_->lock);
        if (watch_->listening++ == 0) watch_->heard = std::chrono::steady_clock::now();
    }
    // A shared_ptr runs its deleter even when it holds a null pointer, so the count goes down on a
    // return and on an exception alike. The deleter keeps its own share of the Watch and does not
    // need the client.
    return std::shared_ptr<void>(nullptr, [watch = watch_](void*) {
        std::lock_guard guard(watch->lock);
        --watch->listening;
    });
}

// A finished answer also restarts the silence for the requests still waiting, since it shows that
// the service responds.
void OpenAIClient::heardNow() const {
    std::lock_guard guard(watch_->lock);
    watch_->heard = std::chrono::steady_clock::now();
}

// Without a notice handler there is nothing to announce, and the session gets an empty handler.
// Otherwise the handler holds `this`, so it must not be called after the client is gone. With a
// limit of 30 s and two silent requests, the first to be called at 30 s sets `heard` to now and
// announces; the second then finds almost no time elapsed and stays quiet. If the silence lasts,
// the next notice comes 30 s later.
HTTPSession::WaitHandler OpenAIClient::listening() const {
    if (!onNotice_) return {};
    return [this](bool heard) {
        const auto now = std::chrono::steady_clock::now();
        bool silent = false;
        {
            std::lock_guard guard(watch_->lock);
            if (heard || now - watch_->heard < stillWaitingAfter_) {
                if (heard) watch_->heard = now;
            } else {
                // Counted again from now, so that concurrent requests say it once between them.
                watch_->heard = now;
                silent = true;
            }
        }
        // Called after the lock is released: the mutex is not recursive, so a notice handler that
        // came back into the Watch would otherwise deadlock, and a slow one would hold up the
        // other requests.
        if (silent) notify(stillWaiting);
    };
}

std::string OpenAIClient::inWords(const NetworkError& error, const std::string& baseURL) {
    switch (error.kind()) {
    case NetworkError::Kind::timedOut:
    case NetworkError::Kind::connectionLost:
    case NetworkError::Kind::notConnected:
        return transportReason(error);
    case NetworkError::Kind::unreachable:
        // The library's own text names ports and milliseconds; the address says what matters.
        return "The model service could not be reached (no connection to " + baseURL + ")";
    case NetworkError::Kind::insecure:
        return "A secure connection to the model service could not be made: " + error.reason();
    case NetworkError::Kind::notHTTP:
        return "The model service answered with something that is not HTTP";
    case NetworkError::Kind::other:
        break;
    }
    // An error without library text keeps its own message; where there is library text, the
    // general sentence stands in for it.
    return error.libraryText().empty() ? std::string(error.what()) : "The request to the model service failed";
}

void OpenAIClient::rethrowInWords(const NetworkError& error) const {
    // A failure that ends the request at once keeps the library's words in the log file, where
    // they help to find the cause; those of a failure that may pass are told by its kind alone.
    if (!error.isTransient() && !error.libraryText().empty())
        log::writeLibraryText("Model service (" + baseURL_ + "): " + error.libraryText());
    // The kind must survive the rewording, because withRetries() picks its own sentence by it.
    // Every path ends in this throw, which is why send() and stream() return nothing after their
    // catch.
    throw NetworkError(error.kind(), inWords(error, baseURL_), error.libraryText());
}

// Returns whatever status the service gave, failures included; only a failed exchange throws. The
// status is judged by the caller.
HTTPResponse OpenAIClient::send(const HTTPRequest& sent, const std::stop_token& stop) const {
    const auto waiting = listen();
    try {
        HTTPResponse response = session_->send(sent, stop, listening());
        heardNow();
        return response;
    } catch (const NetworkError& error) {
        rethrowInWords(error);
    }
}

// As send(), but the body goes to `onData` piece by piece and only the status is returned; headers
// reach the caller through `answerHeaders`.
int OpenAIClient::stream(const HTTPRequest& sent, const std::stop_token& stop, const HTTPSession::DataHandler& onData,
                         std::vector<std::string>* answerHeaders) const {
    const auto waiting = listen();
    try {
        const int status = session_->stream(sent, stop, onData, listening(), answerHeaders);
        heardNow();
        return status;
    } catch (const NetworkError& error) {
        rethrowInWords(error);
    }
}

// Announces the failure, waits, and returns true when another attempt may start; false means the
// policy grants none, and the caller must then raise the failure itself. A notice reads, for
// instance, "The connection to the model service was lost; trying again in 4 s (attempt 1 of 3)".
bool OpenAIClient::pauseBeforeRetry(RetryPolicy::Attempts& attempts, const std::string& reason,
                                    std::optional<std::chrono::seconds> serverAsked, const std::stop_token& stop) const {
    const auto attemptOf = [](int attempt, int allowed) {
        return "(attempt " + std::to_string(attempt) + " of " + std::to_string(allowed) + ")";
    };
    // Filled by the callback below, the one place where the policy tells its limit, and used again
    // in the second notice.
    int allowed = 0;
    if (!attempts.waitBeforeNext(stop, serverAsked, [&](std::chrono::seconds wait, int failed, int of) {
            allowed = of;
            notify(reason + "; trying again in " + std::to_string(wait.count()) + " s " + attemptOf(failed, of));
        }))
        return false;
    // The pause has passed: what is shown now must not announce it still.
    notify(reason + "; trying again now " + attemptOf(attempts.made(), allowed));
    return true;
}

// `path` comes without a leading slash: "models" becomes "/v1/models" after the base address.
HTTPRequest OpenAIClient::request(std::string method, std::string_view path, std::string body) const {
    HTTPRequest request;
    request.url = baseURL_ + "/v1/" + std::string(path);
    request.headers.push_back("Authorization: Bearer " + apiKey_);
    // Has to stand before the move below, after which `method` no longer holds a known text.
    if (method == "POST") request.headers.emplace_back("Content-Type: application/json");
    request.method = std::move(method);
    request.body = std::move(body);
    return request;
}

// Runs `attempt` until it gives a 200 or a failure that must be raised. `answering`, where given,
// tells that text has already reached the user: a repeat would deliver it a second time, so from
// then on the first failure is final. Exceptions other than NetworkError pass straight through.
OpenAIClient::Answer OpenAIClient::withRetries(const std::function<Answer()>& attempt, const std::stop_token& stop,
                                               const std::function<bool()>& answering) const {
    RetryPolicy::Attempts attempts = retry_.start();
    for (;;) {
        Answer answer;
        try {
            answer = attempt();
        } catch (const NetworkError& error) {
            // Already put into words by rethrowInWords(), so it goes on unchanged.
            if (!error.isTransient()) throw;
            // The library's own words ("Empty reply from server") never reach the user: the
            // last failure is told as each attempt's is.
            if (answering && answering()) throw NetworkError(error.kind(), transportReasonWhileAnswering(error));
            const std::string reason = transportReason(error);
            if (pauseBeforeRetry(attempts, reason, std::nullopt, stop)) continue;
            throw NetworkError(error.kind(), reason + "; gave up after " + text::counted(attempts.made(), "attempt"));
        }
        if (answer.status == 200) return answer;
        if (worthRetrying(answer.status, answer.text) && (!answering || !answering())) {
            // A pause asked for that is longer than the policy's longest wait ends the attempts.
            std::optional<std::chrono::seconds> asked;
            // Retry-After may hold a date instead of a number of seconds, so the wall clock is
            // passed along to turn it into a wait.
            if (answer.retryAfter) asked = RetryPolicy::retryAfter(*answer.retryAfter, std::chrono::system_clock::now());
            const std::string reason = "The model service is busy (HTTP " + std::to_string(answer.status) + ")";
            if (pauseBeforeRetry(attempts, reason, asked, stop)) continue;
        }
        // Reached by statuses not worth retrying and by retries that ran out; both are told by the
        // last status and body, with no count of attempts.
        throw OpenAIError::http(answer.status, std::move(answer.text));
    }
}

json OpenAIClient::post(std::string_view path, const nlohmann::json& body, std::stop_token stop) const {
    // dump() throws on text that is not UTF-8, before anything is sent.
    const HTTPRequest sent = request("POST", path, body.dump());
    // The request is built once and sent unchanged by each attempt. The body is made valid UTF-8
    // before it is searched, parsed or quoted in an error.
    const Answer answer = withRetries(
        [&] {
            HTTPResponse response = send(sent, stop);
            return Answer{response.status, text::toValidUTF8(response.body), response.header("Retry-After")};
        },
        stop);
    return objectFromAnswer(answer.text);
}

// Sends one user message made of `parts` and returns the model's text unparsed, with the token
// counts; decoding it against the schema is left to the caller. A refusal, an incomplete answer or
// an empty text throws.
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
    // An effort given for a model that does not take one is dropped without an error.
    if (effort && takesReasoning(model)) body["reasoning"] = json::object({{"effort", *effort}});

    const json answer = post("responses", body, std::move(stop));

    // Checked before any text is gathered, so that JSON cut off in the middle is never returned as
    // a result.
    if (const std::string* status = textAt(answer, "status"); status && *status == "incomplete") {
        const std::string* reason = nullptr;
        // The details may be null rather than an object; textAt() then gives null and the reason
        // becomes "unknown".
        if (auto details = answer.find("incomplete_details"); details != answer.end()) reason = textAt(*details, "reason");
        throw OpenAIError::incomplete(reason ? *reason : "unknown");
    }

    std::string outputText;
    for (const json& item : objectList(answer, "output")) {
        const std::string* type = textAt(item, "type");
        // The output may hold items of other types beside messages; they carry no answer text and
        // are passed over.
        if (!type || *type != "message") continue;
        for (const json& element : objectList(item, "content")) {
            const std::string* kind = textAt(element, "type");
            if (!kind) continue;
            if (*kind == "output_text") {
                // Pieces are joined in order with nothing between them, since one JSON text may be
                // split over several.
                if (const std::string* text = textAt(element, "text")) outputText += *text;
            } else if (*kind == "refusal") {
                // A refusal wins over text already gathered from earlier elements.
                if (const std::string* refusal = textAt(element, "refusal"))
                    throw OpenAIError::badResponse("refusal: " + *refusal);
            }
        }
    }
    // Also catches an answer whose "output" is missing or malformed, which objectList() turned
    // into an empty list.
    if (outputText.empty()) throw OpenAIError::badResponse("empty output");

    TokenUsage usage;
    if (auto found = answer.find("usage"); found != answer.end()) {
        usage.input = integerAt(*found, "input_tokens");
        usage.output = integerAt(*found, "output_tokens");
    }
    return {std::move(outputText), usage};
}

// Builds the error without throwing it: the decoder's message followed by the start of the text
// that did not decode.
OpenAIError OpenAIClient::decodeFailed(const std::exception& error, const std::string& outputText) {
    return OpenAIError::badResponse("decode failed: " + std::string(error.what()) + " \u2014 " +
                                    text::graphemePrefix(outputText, 300));
}

// Sent without withRetries(), so a failed exchange surfaces at once in the words of inWords().
std::vector<std::string> OpenAIClient::listModels(std::stop_token stop) const {
    const HTTPResponse response = send(request("GET", "models", {}), stop);
    const std::string text = text::toValidUTF8(response.body);
    if (response.status != 200) throw OpenAIError::http(response.status, text);
    json answer;
    try {
        answer = parseBoundedJSON(text);
    } catch (const json::exception&) {
        throw unreadable(text);
    }

    std::vector<std::string> identifiers;
    // Entries without a text "id" are skipped, and an answer without a proper "data" list gives an
    // empty result, not an error.
    for (const json& model : objectList(answer, "data"))
        if (const std::string* id = textAt(model, "id")) identifiers.push_back(*id);
    // Ordered by code points, so the result does not depend on the locale.
    std::sort(identifiers.begin(), identifiers.end(),
              [](const std::string& a, const std::string& b) { return text::compareCodePoints(a, b) < 0; });
    return identifiers;
}

// Passes text on through `onTextDelta` as it arrives and returns what the stream's reader yields
// at the end. `body` is copied because the "stream" field is added here.
json OpenAIClient::streamResponse(const nlohmann::json& body, const TextHandler& onTextDelta, std::stop_token stop) const {
    json streamed = body;
    streamed["stream"] = true;
    HTTPRequest sent = request("POST", "responses", streamed.dump());
    sent.headers.emplace_back("Accept: text/event-stream");

    // Each attempt reads its own stream; the text passed on so far decides whether another
    // attempt may follow.
    bool passedOn = false;
    const TextHandler passOn = [&](const std::string& delta) {
        // Set before the handler runs, so a delta counts as passed on even if the handler throws.
        passedOn = true;
        onTextDelta(delta);
    };
    std::optional<ResponseStream> events;
    withRetries(
        [&] {
            // Replaces the reader of a failed attempt, so that half-read events never mix with the
            // new stream. `passedOn` stays outside and spans the attempts.
            events.emplace(passOn, stop);
            std::string errorBytes;
            HTTPResponse head;
            head.status = stream(
                sent, stop,
                [&](int status, std::string_view bytes) {
                    if (status == 200) {
                        events->feed(bytes);
                        return true;
                    }
                    // Takes only what still fits: with 19,000 bytes held, a piece of 4,000 adds
                    // 1,001. The size never exceeds the limit, so the subtraction cannot wrap, and
                    // reaching it returns false to ask for no more.
                    errorBytes.append(bytes.substr(0, streamedErrorBytes - errorBytes.size()));
                    return errorBytes.size() < streamedErrorBytes;
                },
                &head.headers);
            // After a 200 the text is empty, because the answer went into `events`; for other
            // statuses it is what withRetries() examines and reports.
            return Answer{head.status, text::toValidUTF8(errorBytes), head.header("Retry-After")};
        },
        stop, [&] { return passedOn; });
    // Runs only after an attempt ended with 200, so `events` is filled. It lies outside
    // withRetries(): an error raised here is not followed by another attempt.
    return events->finish();
}

}  // namespace zelt
