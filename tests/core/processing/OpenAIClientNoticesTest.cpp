// What the model client tells the user while it waits (its retries, Retry-After, a long
// silence), and the descriptions of its failures.

#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/RawListener.hpp"
#include "tests/support/SelfSignedServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelt {
namespace {

using json = nlohmann::json;
using test::FakeModelServer;
using test::RawListener;
using Reply = FakeModelServer::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// One small body serves every request here: the replies are scripted beforehand, so no test
// depends on what it asks.
const json plainRequest = {{"model", "gpt-5-mini"}, {"input", "hi"}};

// A client of the fake server whose waits and notices are recorded instead of slept and shown.
class Recorded {
public:
    // Delegates to the constructor below, so the recording hooks are in place whichever way the
    // object is made.
    explicit Recorded(const FakeModelServer& server, OpenAIClient::Options options = {})
        : Recorded(server.apiKey(), server.baseURL(), std::move(options)) {}
    // The caller's timeouts and retry limits are kept, while the address, the waiter and the
    // notice hook are replaced whatever the options held. Both hooks capture `this`, so the object
    // has to stay where it was built.
    Recorded(const std::string& apiKey, std::string baseURL, OpenAIClient::Options options = {}) {
        options.baseURL = std::move(baseURL);
        // Returns at once, so a back-off of 2 s or even 60 s costs the test no time; only the
        // length asked for is kept. The stop token is ignored, since there is no sleep to
        // interrupt.
        options.waiter = [this](std::chrono::seconds wait, std::stop_token) {
            std::lock_guard guard(lock_);
            waits_.push_back(wait);
        };
        // A notice can arrive on another thread than the one that reads the list, as when a test
        // posts from a thread of its own. Hence the lock, and the wake-up for waitForNotices.
        options.onNotice = [this](const std::string& notice) {
            std::lock_guard guard(lock_);
            notices_.push_back(notice);
            noticed_.notify_all();
        };
        // Built in the body, when the lock and the lists that the hooks use already exist and the
        // options are complete.
        client.emplace(apiKey, std::move(options));
    }
    // Hands out a copy made under the lock, so the caller can compare it while the client goes on
    // recording.
    std::vector<std::chrono::seconds> waits() const {
        std::lock_guard guard(lock_);
        return waits_;
    }
    std::vector<std::string> notices() const {
        std::lock_guard guard(lock_);
        return notices_;
    }
    // Until `count` notices equal to `notice` were given; false when the patience runs out first.
    bool waitForNotices(const std::string& notice, std::size_t count) const {
        std::unique_lock guard(lock_);
        // The predicate is tested before the first wait, so notices given before this call count
        // too. When the time runs out its last value is returned, so a count reached at the very
        // end is still true.
        return noticed_.wait_for(guard, test::patience, [&] {
            // Only exact matches count: retry notices given in between do not bring the wait
            // nearer to its end.
            return std::size_t(std::count(notices_.begin(), notices_.end(), notice)) >= count;
        });
    }

    std::optional<OpenAIClient> client;

private:
    // Mutable because the const readers above have to lock and wait.
    mutable std::mutex lock_;
    mutable std::condition_variable noticed_;
    std::vector<std::chrono::seconds> waits_;
    std::vector<std::string> notices_;
};

// Gives the words of whatever standard exception the call throws. A call that succeeds yields "(no
// error)", so a comparison with an expected description fails with readable text instead of
// passing unnoticed.
std::string descriptionOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Each pause is announced before it starts, and the attempt after it once it runs, so that the
// last notice never speaks of a pause that has passed.
TEST(OpenAIClientNotices, EachRetryIsAnnouncedWithItsReasonPauseAndAttempt) {
    FakeModelServer server;
    Recorded recorded(server);
    // Replies are used up in this order: two failures that may pass, then the answer. Two retries
    // make four notices, two for each. The pause notice carries the number of the attempt that
    // failed, the one after it the number of the attempt now starting, and the pause grows from 2
    // s to 4 s.
    server.enqueue(Reply::error(503, "busy"));
    server.enqueue(Reply::error(429, "slow down"));
    server.enqueue(Reply::json({{"ok", 1}}));
    EXPECT_EQ(recorded.client->post("responses", plainRequest), (json{{"ok", 1}}));
    EXPECT_THAT(recorded.notices(),
                ElementsAre("The model service is busy (HTTP 503); trying again in 2 s (attempt 1 of 6)",
                            "The model service is busy (HTTP 503); trying again now (attempt 2 of 6)",
                            "The model service is busy (HTTP 429); trying again in 4 s (attempt 2 of 6)",
                            "The model service is busy (HTTP 429); trying again now (attempt 3 of 6)"));
}

// A transport failure that ends the request is told in the words of the attempts' notices,
// never in the HTTP library's ("Empty reply from server", "transfer closed with outstanding
// read data remaining"): after the last attempt, or at once when part of a streamed answer
// had been passed on (another attempt would pass it on again).
TEST(OpenAIClientNotices, TheLastTransportFailureIsToldInTheWordsOfTheAttempts) {
    // Both replies pass on the text "Half" first and differ only in what follows: this one drops
    // the connection, while `silent` keeps it open and sends nothing more.
    Reply cut = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Half"}}}, false);
    cut.ending = Reply::Ending::drop;
    Reply silent = cut;
    silent.ending = Reply::Ending::stall;
    struct Case {
        const char* name;
        bool streamed;
        Reply reply;  // every attempt's
        NetworkError::Kind kind;
        std::string description;
        // The requests the server must have seen, which is fewer than `allowed` when the failure
        // may not be retried.
        std::size_t attempts;
        int allowed = 6;
    };
    const std::string lost = "The connection to the model service was lost";
    const std::string late = "The model service did not answer in time";
    const std::vector<Case> cases = {
        {"no answer at all, six times", false, Reply::closed(), NetworkError::Kind::connectionLost,
         lost + "; gave up after 6 attempts", 6},
        {"no answer at all, one attempt allowed", false, Reply::closed(), NetworkError::Kind::connectionLost,
         lost + "; gave up after 1 attempt", 1, 1},
        {"nothing for the idle limit, six times", false, Reply::stalled(), NetworkError::Kind::timedOut,
         late + "; gave up after 6 attempts", 6},
        {"a stream without an answer, six times", true, Reply::closed(), NetworkError::Kind::connectionLost,
         lost + "; gave up after 6 attempts", 6},
        {"a stream broken after text", true, cut, NetworkError::Kind::connectionLost,
         lost + " while the answer was being written", 1},
        {"a stream silent after text", true, silent, NetworkError::Kind::timedOut,
         "The model service fell silent while the answer was being written", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer server;
        // Every attempt meets the same failure, so only the attempt limit, or text already passed
        // on, can end the request.
        server.respondWith([&](const FakeModelServer::Request&) { return c.reply; });
        // The short idle limit is waited out for real, unlike the pauses: six silent attempts take
        // about 6 x 300 ms = 1.8 s.
        Recorded recorded(server, {.timeouts = {.idle = 300ms}, .retryLimits = {.maximumAttempts = c.allowed}});
        try {
            if (c.streamed) {
                recorded.client->streamResponse(plainRequest, [](const std::string&) {});
            } else {
                recorded.client->post("responses", plainRequest);
            }
            // Reached only if the call returned normally. It marks the test failed without leaving
            // it, so the counts below are still checked.
            ADD_FAILURE() << "no error";
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.what(), c.description);
            EXPECT_EQ(error.kind(), c.kind);
        }
        server.releaseStalled();
        EXPECT_EQ(server.requestCount(), c.attempts);
        const std::vector<std::string> notices = recorded.notices();
        // Two notices for each retry and none for the first attempt: six attempts give 2 x 5 = 10,
        // a single one gives 0.
        EXPECT_EQ(notices.size(), 2 * (c.attempts - 1));
        // With a single attempt there are no notices, and back() on an empty list would be
        // undefined.
        if (c.attempts == 6) {
            // The part of the description before the semicolon is the reason shared with the
            // notices: "The connection to the model service was lost; gave up after 6 attempts"
            // becomes "The connection to the model service was lost; trying again now (attempt 6
            // of 6)".
            EXPECT_EQ(notices.back(),
                      c.description.substr(0, c.description.find(';')) + "; trying again now (attempt 6 of 6)");
        }
    }
}

// A secure connection that breaks in its handshake (a flaky network, a proxy) is a lost
// connection, tried again like any other. A server that does not speak TLS, a certificate that
// nothing trusts and an answer that is not HTTP end the request at once. Each is told in our
// words; the library's own go to the log, for its file alone.
TEST(OpenAIClientNotices, BrokenSecureConnectionsAndAnswersThatAreNotHTTPAreToldInOurWords) {
    using Script = RawListener::Script;
    RawListener resets(Script{.reset = true});  // reads the ClientHello, then resets
    RawListener hangsUp(Script{});              // reads the ClientHello, then closes
    // Used twice below: at an https address its line arrives where a TLS record is expected, at an
    // http one where the status line should be.
    RawListener ssh(Script{.greeting = "SSH-2.0-OpenSSH_9.2\r\n"});
    RawListener text(Script{.answer = "this is not HTTP\n"});
    FakeModelServer plain;
    // Drops the four letters "http" and keeps the rest, so the same plain server is addressed as
    // if it spoke TLS.
    const std::string plainOverTLS = "https" + plain.baseURL().substr(4);
    test::SelfSignedServer selfSigned;
    enum class Call { post, stream, models };
    struct Case {
        const char* name;
        std::string baseURL;
        Call call;
        NetworkError::Kind kind;
        std::string description;
        std::size_t attempts;
        std::string libraryWords;  // in the log; none for a failure that may pass
    };
    const std::string lost = "The connection to the model service was lost";
    const std::string insecure = "A secure connection to the model service could not be made: ";
    const std::string notHTTP = "The model service answered with something that is not HTTP";
    using Kind = NetworkError::Kind;
    // A lost connection uses up all three attempts and logs nothing; the other kinds stop after
    // one attempt and leave the library's words in the log. Streamed answers and the key check go
    // through the same table, so that each way of calling reports alike.
    const std::vector<Case> cases = {
        {"a reset in the handshake", resets.baseURL("https"), Call::post, Kind::connectionLost,
         lost + "; gave up after 3 attempts", 3, ""},
        {"a reset in the handshake of a streamed answer", resets.baseURL("https"), Call::stream, Kind::connectionLost,
         lost + "; gave up after 3 attempts", 3, ""},
        {"a close in the handshake", hangsUp.baseURL("https"), Call::post, Kind::connectionLost,
         lost + "; gave up after 3 attempts", 3, ""},
        {"plain HTTP at an https address", plainOverTLS, Call::post, Kind::insecure,
         insecure + "the server did not answer in TLS", 1, "wrong version number"},
        {"plain HTTP at an https address, checking the key", plainOverTLS, Call::models, Kind::insecure,
         insecure + "the server did not answer in TLS", 1, "wrong version number"},
        {"an SSH server at an https address", ssh.baseURL("https"), Call::post, Kind::insecure,
         insecure + "the server did not answer in TLS", 1, "wrong version number"},
        {"a self-signed certificate", selfSigned.baseURL(), Call::post, Kind::insecure,
         insecure + "the server's certificate is not trusted", 1, "self-signed certificate"},
        {"an SSH server's line", ssh.baseURL(), Call::post, Kind::notHTTP, notHTTP, 1, "HTTP/0.9"},
        {"a line of text, streamed", text.baseURL(), Call::stream, Kind::notHTTP, notHTTP, 1, "HTTP/0.9"},
    };
    // Every TLS attempt loads the system's certificates again, which is slow under the
    // sanitizers: three attempts show the retries as well as six.
    const OpenAIClient::Options threeAttempts{.retryLimits = {.maximumAttempts = 3}};
    // A handshake cut off is retried with the waits and notices of a connection that drops
    // without a word, as a plain HTTP server's does.
    FakeModelServer drops;
    drops.respondWith([](const FakeModelServer::Request&) { return Reply::closed(); });
    Recorded dropped(drops, threeAttempts);
    EXPECT_THROW(dropped.client->post("responses", plainRequest), NetworkError);
    // Three attempts make two retries of two notices each. Asserted first, because the comparisons
    // below would prove little against a reference run that had recorded nothing.
    ASSERT_EQ(dropped.notices().size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the lines counted below come from this case alone.
        test::LogCapture log;
        Recorded recorded("k", c.baseURL, threeAttempts);
        try {
            switch (c.call) {
            case Call::post: recorded.client->post("responses", plainRequest); break;
            case Call::stream: recorded.client->streamResponse(plainRequest, [](const std::string&) {}); break;
            case Call::models: recorded.client->listModels(); break;
            }
            ADD_FAILURE() << "no error";
        } catch (const NetworkError& error) {
            EXPECT_EQ(error.what(), c.description);
            EXPECT_EQ(error.kind(), c.kind);
        }
        if (c.attempts > 1) {
            // Whole lists are compared, so the wording, the attempt numbers and the order must all
            // match those of the reference run.
            EXPECT_EQ(recorded.notices(), dropped.notices());
            EXPECT_EQ(recorded.waits(), dropped.waits());
        } else {
            EXPECT_THAT(recorded.notices(), IsEmpty());
        }
        if (c.libraryWords.empty()) {
            EXPECT_THAT(log.lines(), IsEmpty());
        } else {
            EXPECT_EQ(log.lines().size(), 1u);
            // The size check above does not stop the test, and lines()[0] must not be read from an
            // empty list.
            if (log.lines().empty()) continue;
            EXPECT_THAT(log.lines()[0], ::testing::StartsWith("Model service (" + c.baseURL + "): "));
            EXPECT_THAT(log.lines()[0], ::testing::HasSubstr(c.libraryWords));
            // The line is in lines() but must not be among the shown ones: the user gets the
            // description, not the library's words.
            EXPECT_THAT(log.shownLines(), IsEmpty());
        }
    }
}

// The pause is the longer of the header's and the back-off's. The first back-off is 2 s, so "30"
// gives 30 s while "1" still gives 2 s. A date in the past or a word that is no pause leaves the
// back-off as it is.
TEST(OpenAIClientNotices, RetryAfterSetsTheLeastPause) {
    struct Case {
        const char* name;
        std::string retryAfter;
        // Empty when no retry may follow; the loop below takes that as the sign to expect an error
        // instead of an answer.
        std::vector<std::chrono::seconds> waits;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"longer than the back-off", "30", {30s}, 2},
        {"shorter than the back-off", "1", {2s}, 2},
        {"the longest allowed", "60", {60s}, 2},
        {"longer than a minute ends the attempts", "61", {}, 1},
        {"a date long past", "Wed, 21 Oct 2015 07:28:00 GMT", {2s}, 2},
        {"not a pause", "soon", {2s}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer server;
        Recorded recorded(server);
        server.enqueue(Reply::error(429, "rate limited").withHeader("Retry-After", c.retryAfter));
        // Stays unused in the case of 61 s: the request ends with the first reply's own error,
        // without a wait or a notice, and the count of one request shows that this reply was never
        // fetched.
        server.enqueue(Reply::json({{"ok", 1}}));
        if (c.waits.empty()) {
            EXPECT_EQ(descriptionOf([&] { recorded.client->post("responses", plainRequest); }), "OpenAI HTTP 429: rate limited");
            EXPECT_THAT(recorded.notices(), IsEmpty());
        } else {
            EXPECT_EQ(recorded.client->post("responses", plainRequest), (json{{"ok", 1}}));
            EXPECT_THAT(recorded.notices(), ElementsAre("The model service is busy (HTTP 429); trying again in " +
                                                            std::to_string(c.waits[0].count()) + " s (attempt 1 of 6)",
                                                        "The model service is busy (HTTP 429); trying again now "
                                                        "(attempt 2 of 6)"));
        }
        // The recorded waits are checked besides the notices, so that the pause told to the user
        // is also the one the client asked for.
        EXPECT_EQ(recorded.waits(), c.waits);
        EXPECT_EQ(server.requestCount(), c.requests);
    }
}

TEST(OpenAIClientNotices, RetryAfterParsing) {
    // A fixed present makes the result for a date exact: 07:28:00 less 07:27:30 is 30 s, whenever
    // the test runs.
    const auto now = std::chrono::system_clock::from_time_t(1'445'412'450);  // 21 Oct 2015 07:27:30 GMT
    EXPECT_EQ(RetryPolicy::retryAfter(" 12 ", now), 12s);
    EXPECT_EQ(RetryPolicy::retryAfter("Wed, 21 Oct 2015 07:28:00 GMT", now), 30s);
    // The number is too large for 64 bits and comes back as one day instead of wrapping round or
    // being dropped. That is still far above the 60 s a request accepts, so such a header ends the
    // attempts.
    EXPECT_EQ(RetryPolicy::retryAfter("99999999999999999999", now), 86'400s);
    // A negative or an empty value is no pause at all, which is different from a pause of zero.
    EXPECT_EQ(RetryPolicy::retryAfter("-5", now), std::nullopt);
    EXPECT_EQ(RetryPolicy::retryAfter("", now), std::nullopt);
}

TEST(OpenAIClientNotices, ASilentServiceIsReportedAtEachIntervalUntilItAnswers) {
    // Silence counts from the last byte received, whatever came before it.
    Reply partial = Reply::json({{"ok", 1}});
    // The start of a JSON object, cut off before its value: bytes have arrived, yet nothing that
    // could be returned as an answer.
    partial.chunks = {R"({"ok")"};
    partial.ending = Reply::Ending::stall;
    struct Case {
        const char* name;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"nothing at all", Reply::stalled()},
        {"headers, then nothing", Reply::stalledAfterHeaders()},
        {"part of the body, then nothing", partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer server;
        // Short intervals bring the second notice after roughly 60 ms of silence.
        Recorded recorded(server, {.timeouts = {.tick = 10ms}, .stillWaitingAfter = 30ms});
        server.enqueue(c.reply);
        server.enqueue(Reply::json({{"ok", 1}}));
        std::optional<json> answer;
        // post() blocks until there is an answer, so it runs on its own thread while this one
        // watches the notices and then releases the server.
        std::thread waiting([&] { answer = recorded.client->post("responses", plainRequest); });
        // Two notices show that the report is repeated and not given just once. EXPECT and not
        // ASSERT: leaving the test here would destroy a thread not yet joined, which terminates
        // the program.
        EXPECT_TRUE(recorded.waitForNotices(OpenAIClient::stillWaiting, 2));
        server.releaseStalled();  // the stalled answer ends (a 500, or a broken connection), and the retry is answered
        // `answer` is written by that thread without a lock, so it may be read only after the
        // join.
        waiting.join();
        EXPECT_EQ(answer, (json{{"ok", 1}}));
    }
    EXPECT_EQ(std::string(OpenAIClient::stillWaiting), "Still waiting for the model service\u2026");
}

TEST(OpenAIClientNotices, FailureDescriptionsSayWhatTheServiceSaid) {
    FakeModelServer server;
    Recorded recorded(server);
    const std::string serviceError =
        R"({"error": {"message": "Incorrect API key provided: sk-test. You can find your API key at the dashboard.", "type": "invalid_request_error", "code": "invalid_api_key"}})";
    // 313 characters, longer than what a description quotes: the first 200 are kept, that is
    // "<html>" and 194 of the x's.
    const std::string garbage = "<html>" + std::string(300, 'x') + "</html>";
    struct Case {
        const char* name;
        Reply reply;
        std::string description;
    };
    // The service's message is used when the body has one; otherwise the body itself is quoted.
    // Status 200 with a body that is not a JSON object is a failure too: "text" in quotes is valid
    // JSON, but no response.
    const std::vector<Case> cases = {
        {"the service's own error", Reply::error(401, serviceError),
         "OpenAI HTTP 401: Incorrect API key provided: sk-test. You can find your API key at the dashboard."},
        {"an error without a message", Reply::error(400, R"({"error": {"code": "x"}})"),
         R"(OpenAI HTTP 400: {"error": {"code": "x"}})"},
        {"a plain body", Reply::error(404, "no such route"), "OpenAI HTTP 404: no such route"},
        {"an answer that is not JSON", Reply::error(200, garbage),
         "Unexpected OpenAI response: " + garbage.substr(0, 200)},
        {"a JSON text", Reply::error(200, "\"text\""), "Unexpected OpenAI response: \"text\""},
    };
    for (const Case& c : cases) {
        server.enqueue(c.reply);
        EXPECT_EQ(descriptionOf([&] { recorded.client->post("responses", plainRequest); }), c.description) << c.name;
    }

    // The address belonged to a real server that is destroyed at the end of the block, so nothing
    // of ours listens there when the client calls.
    std::string unused;
    {
        FakeModelServer gone;
        unused = gone.baseURL();
    }
    OpenAIClient refused("k", {.baseURL = unused});
    try {
        refused.post("responses", plainRequest);
        ADD_FAILURE() << "no error";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::unreachable);
        EXPECT_EQ(std::string(error.what()), "The model service could not be reached (no connection to " + unused + ")");
    }
}

TEST(OpenAIClientNotices, RefusedKeysAndUsedUpQuotasAreTold) {
    // With an empty body the status alone decides: 401 and 403 both count as a refused key.
    EXPECT_TRUE(OpenAIError::http(401, "").refusesKey());
    EXPECT_TRUE(OpenAIError::http(403, "").refusesKey());
    EXPECT_FALSE(OpenAIError::http(403, "").deniesAccess());
    // The same 403 with a message about missing access to a model is no longer a refused key: the
    // key works, but not for this model. The two answers exclude each other here, so the user is
    // not told to replace a good key.
    const OpenAIError noAccess =
        OpenAIError::http(403, R"({"error": {"message": "Project `p` does not have access to model `m`"}})");
    EXPECT_FALSE(noAccess.refusesKey());
    EXPECT_TRUE(noAccess.deniesAccess());
    EXPECT_EQ(noAccess.serviceMessage(), "Project `p` does not have access to model `m`");
    EXPECT_FALSE(OpenAIError::http(404, "").refusesKey());
    // It takes the service's error code to tell a used-up quota from a passing rate limit, as both
    // arrive as 429. The same words in a bad response, which is no HTTP error, do not count.
    EXPECT_TRUE(OpenAIError::http(429, R"({"error": {"code": "insufficient_quota"}})").quotaUsedUp());
    EXPECT_FALSE(OpenAIError::http(429, "rate limited").quotaUsedUp());
    EXPECT_FALSE(OpenAIError::badResponse("insufficient_quota").quotaUsedUp());
}

}  // namespace
}  // namespace zelt
