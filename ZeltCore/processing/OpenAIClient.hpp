#pragma once

#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/net/HTTPSession.hpp"
#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/net/RetryPolicy.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/processing/TokenUsage.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

struct OpenAIClientOptions {
    // Scheme and host of the API; empty means OpenAIClient::defaultBaseURL().
    std::string baseURL;
    // Waits between attempts of the retry policy; empty means RetryPolicy::sleep.
    // A waiter should return early (or throw Cancelled) when the stop token is requested.
    RetryPolicy::Waiter waiter;
    HTTPSession::Timeouts timeouts;
    // Told what a request is waiting for, for the user: the reason and length of each pause
    // before another attempt ("The model service is busy (HTTP 503); trying again in 8 s
    // (attempt 3 of 6)"), the attempt that follows once it runs ("…; trying again now (attempt
    // 4 of 6)"), and "Still waiting for the model service…" after every
    // `stillWaitingAfter` in which no request of this client (and its copies) received a byte,
    // also when an answer's headers came and its body stalls.
    // Called on the thread of the request, so concurrent requests may call it at once.
    std::function<void(const std::string& notice)> onNotice;
    std::chrono::milliseconds stillWaitingAfter{60'000};
    // How often and how long a request is tried again.
    RetryPolicy::Limits retryLimits;
};

// The one gateway to the OpenAI API (Responses API and model list). A value: copies share one
// connection pool and may be used from several threads at once. Every call takes a stop
// token; a requested stop ends the request or its wait with Cancelled.
class OpenAIClient final {
public:
    using Options = OpenAIClientOptions;
    using Waiter = RetryPolicy::Waiter;
    using TextHandler = std::function<void(const std::string& delta)>;

    // One piece of a request's user message.
    struct Part {
        enum class Kind { text, jpeg };
        Kind kind = Kind::text;
        std::string value;  // the text, or the bytes of the JPEG image

        static Part text(std::string text) { return {Kind::text, std::move(text)}; }
        static Part jpeg(std::string bytes) { return {Kind::jpeg, std::move(bytes)}; }
        // Its form inside the request's "content" list.
        nlohmann::json json() const;
        bool operator==(const Part&) const = default;
    };

    template <class Record>
    struct Structured {
        Record value;
        TokenUsage usage;
    };

    struct StructuredOutput {
        std::string text;  // the answer's output text, not yet decoded
        TokenUsage usage;
    };

    // "https://api.openai.com", or the value of the environment variable "Zelt_OPENAI_BASE_URL".
    static std::string defaultBaseURL();
    // Whether requests for `model` take a "reasoning" object (the gpt-5, o and gpt-6 families).
    static bool takesReasoning(const std::string& model);

    explicit OpenAIClient(std::string apiKey, Options options = {});

    const std::string& apiKey() const { return apiKey_; }
    const std::string& baseURL() const { return baseURL_; }

    // POSTs `body` to "/v1/" + path with the retry policy; returns the answer's JSON object.
    // Throws OpenAIError (http, badResponse), nlohmann::json errors, NetworkError, Cancelled.
    nlohmann::json post(std::string_view path, const nlohmann::json& body, std::stop_token stop = {}) const;

    // A request whose answer must follow the strict schema, decoded into Record through its
    // nlohmann from_json. Throws what post throws and OpenAIError (incomplete, badResponse).
    template <class Record>
    Structured<Record> structured(const std::string& model, const std::string& instructions,
                                  const std::vector<Part>& parts, const std::string& schemaName,
                                  const nlohmann::json& schema, const std::optional<std::string>& effort,
                                  std::stop_token stop = {}) const;

    // The same request, giving the output text undecoded.
    StructuredOutput structuredOutput(const std::string& model, const std::string& instructions,
                                      const std::vector<Part>& parts, const std::string& schemaName,
                                      const nlohmann::json& schema, const std::optional<std::string>& effort,
                                      std::stop_token stop = {}) const;

    // The model identifiers the key may use, sorted. No retry.
    // Throws OpenAIError (http), nlohmann::json errors, NetworkError, Cancelled.
    std::vector<std::string> listModels(std::stop_token stop = {}) const;

    // Sends `body` with "stream": true and passes each text delta to `onTextDelta` as it
    // arrives (on the calling thread); returns the completed (or incomplete) response. Until a
    // delta has been passed on, a lost connection, a time-out (no byte for the idle limit) and a
    // retryable status are tried again by the retry policy, with post's waits and notices;
    // after one, a failure ends the request (another attempt would repeat the text), a
    // transport's told as such ("… while the answer was being written").
    nlohmann::json streamResponse(const nlohmann::json& body, const TextHandler& onTextDelta,
                                  std::stop_token stop = {}) const;

    // A transport failure in the user's words, naming the model service at `baseURL`: a lost
    // connection, a time-out or no network by its kind; a host that cannot be reached, a secure
    // connection that cannot be made and an answer that is not HTTP, each with why. Never the
    // library's words.
    static std::string inWords(const NetworkError& error, const std::string& baseURL);

    // The description of a structured answer that does not decode.
    static OpenAIError decodeFailed(const std::exception& error, const std::string& outputText);

    static constexpr const char* stillWaiting = "Still waiting for the model service\u2026";

private:
    struct Watch;
    // What one attempt came back with: its status, its body (of an error: as much as was read)
    // and the pause its "Retry-After" header asks for.
    struct Answer {
        int status = 0;
        std::string text;
        std::optional<std::string> retryAfter;
    };

    HTTPRequest request(std::string method, std::string_view path, std::string body) const;
    // The session's send and stream, watched for silence; a transport failure throws
    // NetworkError in the words of inWords.
    HTTPResponse send(const HTTPRequest& request, const std::stop_token& stop) const;
    int stream(const HTTPRequest& request, const std::stop_token& stop, const HTTPSession::DataHandler& onData,
               std::vector<std::string>* answerHeaders) const;
    // The one retry policy of every request to the service: repeats `attempt` until it answers
    // 200, and returns that answer. A transient transport failure, or a retryable status (not a
    // used-up quota), is announced and waited for while the policy allows another attempt and
    // the answer has not begun to reach the caller (`answering`, when given, says whether it
    // has); when the next attempt starts, that is announced too. Anything else is thrown:
    // OpenAIError::http with the answer's status and text, or the transport's error, a transient
    // one in the words of the attempts' notices ("…; gave up after 6 attempts").
    Answer withRetries(const std::function<Answer()>& attempt, const std::stop_token& stop,
                       const std::function<bool()>& answering = {}) const;
    // Counts one request as waiting for its answer until the returned value goes.
    std::shared_ptr<void> listen() const;
    void heardNow() const;
    // Says "still waiting" when no request of this client has heard an answer for a while.
    HTTPSession::WaitHandler listening() const;
    [[noreturn]] void rethrowInWords(const NetworkError& error) const;
    // Announces and waits the pause before another attempt; false when none is left.
    bool pauseBeforeRetry(RetryPolicy::Attempts& attempts, const std::string& reason,
                          std::optional<std::chrono::seconds> serverAsked, const std::stop_token& stop) const;
    void notify(const std::string& notice) const;

    std::string apiKey_;
    std::string baseURL_;
    RetryPolicy retry_;
    std::shared_ptr<const HTTPSession> session_;
    std::function<void(const std::string&)> onNotice_;
    std::chrono::milliseconds stillWaitingAfter_;
    // Shared by the copies: when any of their requests last heard from the service.
    std::shared_ptr<Watch> watch_;
};

template <class Record>
OpenAIClient::Structured<Record> OpenAIClient::structured(const std::string& model, const std::string& instructions,
                                                          const std::vector<Part>& parts,
                                                          const std::string& schemaName, const nlohmann::json& schema,
                                                          const std::optional<std::string>& effort,
                                                          std::stop_token stop) const {
    StructuredOutput output = structuredOutput(model, instructions, parts, schemaName, schema, effort, std::move(stop));
    try {
        return {parseBoundedJSON(output.text).template get<Record>(), output.usage};
    } catch (const std::exception& error) {
        throw decodeFailed(error, output.text);
    }
}

}  // namespace zelt
