#pragma once

#include "ZeltCore/processing/TokenUsage.hpp"
#include "tests/support/Patience.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelt::test {

// A stand-in for the Responses API on 127.0.0.1 at a free port. It answers "/v1/responses"
// from a script of replies, in the order the requests arrive, and "/v1/models" from a fixed
// answer. It checks the shape of every request; a request of the wrong shape is answered with
// 400 and listed in problems(), so a test sees both.
//
//   FakeModelServer server;
//   OpenAIClient client(server.apiKey(), {.baseURL = server.baseURL()});
//   server.enqueue(FakeModelServer::Reply::error(503, "busy"));
//   server.enqueue(FakeModelServer::Reply::structured({{"language", "sk"}, ...}).expecting({.image = true}));
//   ... client.structured<PageOCR>(...) ...
//   EXPECT_THAT(server.problems(), IsEmpty());
class FakeModelServer final {
public:
    // What a request must look like, beyond the checks every request gets.
    struct Expectation {
        std::optional<std::string> model;
        std::optional<std::string> schemaName;  // "text"."format"."name"
        std::optional<bool> image;              // whether the user message holds an "input_image" part
        std::optional<bool> stream;             // whether "stream" is true (and "Accept" asks for events)
    };

    // One scripted answer.
    struct Reply {
        enum class Ending {
            complete,  // the answer ends normally
            stall,     // no answer (or, after chunks, no more) until releaseStalled() or the server ends
            drop,      // after the chunks, the connection breaks without ending the answer
            close,     // the connection closes before any byte of the answer, its status line included
        };

        int status = 200;
        std::string contentType = "application/json";
        std::string body;                 // sent whole when `chunks` is empty
        std::vector<std::string> chunks;  // sent one after another with chunked transfer encoding
        Ending ending = Ending::complete;
        Expectation expect;
        std::map<std::string, std::string> headers;  // sent besides Content-Type (say, "Retry-After")
        bool headersFirst = false;  // without chunks: the headers go out before the body is known

        // The same reply, checking the request against `expectation`.
        Reply expecting(Expectation expectation) const;
        // The same reply with one more header.
        Reply withHeader(std::string name, std::string value) const;

        // A JSON answer with the given status.
        static Reply json(const nlohmann::json& body, int status = 200);
        // An answer with a plain-text body: an error (for example one holding "insufficient_quota"),
        // or with status 200 a body that is not the expected JSON.
        static Reply error(int status, std::string body);
        // A completed response whose one message holds `text` as its output text.
        static Reply output(const std::string& text, TokenUsage usage = {});
        // A completed response whose output text is `record` written as JSON.
        static Reply structured(const nlohmann::json& record, TokenUsage usage = {});
        // A completed response whose message is a refusal.
        static Reply refusal(const std::string& text);
        // An incomplete response with the given reason.
        static Reply incomplete(const std::string& reason);
        // A stream of server-sent events, one chunk per event, ended by "data: [DONE]" when `done`.
        static Reply events(const std::vector<nlohmann::json>& events, bool done = true);
        // A stream of text deltas followed by the completed response holding their joined text.
        static Reply streamedOutput(const std::vector<std::string>& deltas, TokenUsage usage = {});
        // An answer that never comes (until releaseStalled() or the end of the server).
        static Reply stalled();
        // No answer at all: the connection closes as soon as the request has been read.
        static Reply closed();
        // An answer whose status line and headers come at once and whose body never does (until
        // releaseStalled(), which then breaks the connection).
        static Reply stalledAfterHeaders();
        // A streamed turn of the tool loop: the text deltas, then the completed response whose
        // output is a reasoning item (with `reasoning` as its encrypted content, when not empty),
        // a message holding the joined deltas (when there are any) and the given function calls.
        static Reply streamedTurn(const std::vector<std::string>& deltas, const std::vector<nlohmann::json>& calls = {},
                                  const std::string& reasoning = "");
    };

    // A "function_call" output item; `arguments` is sent as its JSON text.
    static nlohmann::json functionCall(const std::string& name, const nlohmann::json& arguments,
                                       const std::string& callID);

    // The body of a completed response whose message holds `text`.
    static nlohmann::json completedResponse(const std::string& text, TokenUsage usage = {});

    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        nlohmann::json json;  // the body parsed, or null

        std::string header(const std::string& lowerCaseName) const;
        // The texts of the "input_text" parts of the first input message, in order.
        std::vector<std::string> inputTexts() const;
        // The number of "input_image" parts of the first input message.
        std::size_t imageCount() const;
    };

    // Chooses the reply to a request when the script is empty.
    using Responder = std::function<Reply(const Request&)>;

    explicit FakeModelServer(std::string apiKey = "sk-test-key");
    ~FakeModelServer();
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    const std::string& apiKey() const { return apiKey_; }
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;

    void enqueue(Reply reply);
    void respondWith(Responder responder);
    // The answer to "/v1/models".
    void setModels(nlohmann::json answer, int status = 200);
    // A model list asked for with `key` waits until releaseStalled(), then is refused (401).
    void stallModelsFor(std::string key);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // Requests of the wrong shape, each as a short description.
    std::vector<std::string> problems() const;
    // Waits until `count` requests have arrived; false when the time runs out first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = patience) const;
    // When on, a request whose input holds a "function_call" without a "function_call_output"
    // of the same "call_id" is refused with 400 and listed in problems(), as the real service
    // refuses it.
    void requireCallOutputs(bool required);
    // Lets every stalled answer end (a stalled answer without chunks then gets a 500).
    void releaseStalled();

private:
    struct State;
    std::string apiKey_;
    std::unique_ptr<State> state_;
};

}  // namespace zelt::test
