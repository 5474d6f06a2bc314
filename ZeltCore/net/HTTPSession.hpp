#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

struct HTTPRequest {
    std::string method;                // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent only with POST

    bool operator==(const HTTPRequest&) const = default;
};

struct HTTPResponse {
    int status = 0;
    std::string body;
    std::vector<std::string> headers;  // "Name: value", of the final answer

    // The value of the first header of that name (compared without regard to case).
    std::optional<std::string> header(std::string_view name) const;

    bool operator==(const HTTPResponse&) const = default;
};

// An HTTP(S) connection pool over libcurl. It keeps nothing on disk (no cookies, cache or
// credentials) and is safe for concurrent use. Every request runs on the calling thread and
// ends promptly when its stop token is requested.
class HTTPSession final {
public:
    struct Timeouts {
        // No byte sent or received for this long (the answer's headers included) is a time-out.
        std::chrono::milliseconds idle{600'000};
        std::chrono::milliseconds total{1'200'000};  // one whole request
        std::chrono::milliseconds tick{1'000};       // how often a request's WaitHandler is called
    };

    // Called on the request's thread about every `tick` while the request runs, with whether
    // any byte of the answer (its status line and headers included) arrived since the previous
    // call, so that an answer whose headers came and whose body stalls counts as silent again;
    // it may throw to end the request (the exception is rethrown).
    using WaitHandler = std::function<void(bool heard)>;

    // Bodies beyond this size are refused rather than held in memory.
    static constexpr std::size_t maximumAnswerSize = 64 * 1024 * 1024;

    explicit HTTPSession(Timeouts timeouts);
    ~HTTPSession();
    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    // Receives the whole answer. Throws NetworkError or Cancelled.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop, const WaitHandler& onWait = {}) const;

    // Hands the answer's bytes to `onData` as they arrive, together with the status. `onData`
    // returns false to stop reading early (not an error); an exception it throws ends the
    // transfer and is rethrown. Returns the status; the final answer's headers ("Name: value")
    // go to `answerHeaders` when given. Throws NetworkError or Cancelled.
    using DataHandler = std::function<bool(int status, std::string_view bytes)>;
    int stream(const HTTPRequest& request, std::stop_token stop, const DataHandler& onData,
               const WaitHandler& onWait = {}, std::vector<std::string>* answerHeaders = nullptr) const;

private:
    int perform(const HTTPRequest& request, std::stop_token stop, const DataHandler& onData, const WaitHandler& onWait,
                std::vector<std::string>* answerHeaders) const;

    struct Pool;
    Timeouts timeouts_;
    std::unique_ptr<Pool> pool_;
};

}  // namespace zelt
