/*
 * Checks how OpenAIClient streams a response, repeats failed attempts and obeys a stop request,
 * using a fake model server that answers from a queue of prepared replies. A test queues its
 * replies, makes the call, then compares the recorded text deltas, waits and requests with what it
 * expects. Waits are recorded instead of slept, except in the one test that runs the client's own
 * waiter. The central rule is that a failed stream may be repeated only while no text has reached
 * the caller.
 */
#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/Patience.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace zelt {
namespace {

using json = nlohmann::json;
using test::FakeModelServer;
using Reply = FakeModelServer::Reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so the queue, waits and deltas start empty.
// Within one test they keep growing across calls, so later checks compare the whole history.
class OpenAIClientStreamTest : public ::testing::Test {
protected:
    // The callback appends as text arrives, so deltas still holds what was delivered when
    // streamResponse ends in an exception.
    json stream(const json& body) {
        return client.streamResponse(body, [this](const std::string& delta) { deltas.push_back(delta); });
    }

    // Must stay above client: members are initialised in declaration order, and client's
    // initialiser reads the server's key and address. Destruction runs in reverse, so the client
    // goes before the server and the lists.
    FakeModelServer server;
    std::vector<std::chrono::seconds> waits;
    std::vector<std::string> deltas;
    // Recording in place of sleeping lets a full series of 2 + 4 + 8 + 16 + 32 = 62 seconds pass
    // in no real time.
    OpenAIClient client{server.apiKey(), {.baseURL = server.baseURL(), .waiter = [this](std::chrono::seconds wait, std::stop_token) {
                                              waits.push_back(wait);
                                          }}};
};

const json chatBody = {{"model", "gpt-5"}, {"input", json::array({{{"role", "user"}, {"content", "How is my HbA1c?"}}})},
                       {"tools", json::array()}};

TEST_F(OpenAIClientStreamTest, DeltasArriveThenTheCompletedResponse) {
    server.enqueue(Reply::streamedOutput({"Hel", "lo"}, {5, 2}).expecting({.model = "gpt-5", .stream = true}));
    const json response = stream(chatBody);
    EXPECT_THAT(deltas, ElementsAre("Hel", "lo"));
    EXPECT_EQ(response, FakeModelServer::completedResponse("Hello", {5, 2}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The client may add the stream flag and nothing else; the caller's body must otherwise go out
    // unchanged.
    json sent = chatBody;
    sent["stream"] = true;
    EXPECT_EQ(requests[0].json, sent);
    EXPECT_EQ(requests[0].header("accept"), "text/event-stream");
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(OpenAIClientStreamTest, EventsSplitAcrossChunksWithEveryLineEnding) {
    const std::string delta = R"({"type":"response.output_text.delta","delta":"\u010d"})";
    const std::string done = R"({"type":"response.completed","response":{"id":"r"}})";
    Reply reply;
    reply.contentType = "text/event-stream";
    // The cuts fall at awkward places: between the CR and LF of one line end, inside the JSON
    // after its tenth character, and inside the field name "data". The first delta ends with two
    // bare CRs, the second with two LFs, and the ping is a comment line that must yield nothing.
    // The completed event has a CRLF but no blank line after it, and must still be accepted when
    // the stream ends.
    reply.chunks = {"event: response.output_text.delta\r", "\ndata: " + delta.substr(0, 10), delta.substr(10) + "\r\r",
                    "data: " + delta + "\n", "\n: ping\r\n\r\nda", "ta:" + done + "\r", "\n"};
    server.enqueue(reply);
    EXPECT_EQ(stream(chatBody), (json{{"id", "r"}}));
    EXPECT_THAT(deltas, ElementsAre("\u010d", "\u010d"));
}

// Before any text was passed on, the stream is tried again by the policy of every request:
// the same waits as post's, and each attempt streams the caller's body again.
TEST_F(OpenAIClientStreamTest, FailuresBeforeAnyTextAreStreamedAgainAfterThePolicysWaits) {
    Reply stalledBody = Reply::events({{{"type", "response.created"}, {"response", {{"id", "r"}}}}}, false);
    stalledBody.ending = Reply::Ending::stall;
    Reply droppedBody = Reply::events({{{"type", "response.created"}, {"response", {{"id", "r"}}}}}, false);
    droppedBody.ending = Reply::Ending::drop;
    // Holds one wait per failure, as each failed attempt here is followed by another.
    struct Case {
        const char* name;
        std::vector<Reply> failures;
        std::vector<std::chrono::seconds> waits;
    };
    // Waits double from 2s to 4s unless the service names a pause: Retry-After 7 gives 7s in place
    // of the first 2s.
    const std::vector<Case> cases = {
        {"retryable statuses", {Reply::error(503, "busy"), Reply::error(502, "still busy")}, {2s, 4s}},
        {"a pause asked for", {Reply::error(429, "slow down").withHeader("Retry-After", "7")}, {7s}},
        {"the connection closed before any byte", {Reply::closed()}, {2s}},
        {"nothing for the idle limit", {Reply::stalled()}, {2s}},
        {"headers, then nothing for the idle limit", {Reply::stalledAfterHeaders()}, {2s}},
        {"events without text, then nothing for the idle limit", {stalledBody}, {2s}},
        {"events without text, then a broken connection", {droppedBody}, {2s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModelServer failing;
        std::vector<std::chrono::seconds> waited;
        std::vector<std::string> passed;
        // The idle limit runs in real time, because the waiter replaces only the pauses between
        // attempts. One second keeps the three stalling cases short.
        const OpenAIClient impatient(failing.apiKey(),
                                     {.baseURL = failing.baseURL(),
                                      .waiter = [&](std::chrono::seconds wait, std::stop_token) { waited.push_back(wait); },
                                      .timeouts = {.idle = 1s}});
        for (const Reply& failure : c.failures) failing.enqueue(failure.expecting({.stream = true}));
        failing.enqueue(Reply::streamedOutput({"Hel", "lo"}).expecting({.stream = true}));
        const json response = impatient.streamResponse(chatBody, [&](const std::string& delta) { passed.push_back(delta); });
        EXPECT_EQ(response, FakeModelServer::completedResponse("Hello"));
        // Text delivered by more than one attempt would show up here as extra entries.
        EXPECT_THAT(passed, ElementsAre("Hel", "lo"));
        EXPECT_EQ(waited, c.waits);
        EXPECT_EQ(failing.requestCount(), c.failures.size() + 1);
        EXPECT_THAT(failing.problems(), IsEmpty());
    }
}

// The sixth failed attempt is passed on as post passes it on.
TEST_F(OpenAIClientStreamTest, TheSixthFailedAttemptIsPassedOn) {
    for (int i = 0; i < 6; ++i) server.enqueue(Reply::closed());
    EXPECT_THROW(stream(chatBody), NetworkError);
    for (int i = 0; i < 6; ++i) server.enqueue(Reply::error(503, "busy"));
    try {
        stream(chatBody);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_STREQ(error.what(), "OpenAI HTTP 503: busy");
    }
    // Six attempts have five waits between them. The second call starts again at 2s, so the count
    // of attempts belongs to a call and not to the client.
    const std::vector<std::chrono::seconds> fiveWaits = {2s, 4s, 8s, 16s, 32s};
    std::vector<std::chrono::seconds> twice = fiveWaits;
    twice.insert(twice.end(), fiveWaits.begin(), fiveWaits.end());
    EXPECT_EQ(waits, twice);
    EXPECT_EQ(server.requestCount(), 12u);
    EXPECT_THAT(deltas, IsEmpty());
}

TEST_F(OpenAIClientStreamTest, OtherStatusesFailAtOnce) {
    // A 429 is normally repeated, but an exhausted quota in the body makes it final.
    server.enqueue(Reply::error(429, R"({"error":{"type":"insufficient_quota"}})"));
    try {
        stream(chatBody);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_STREQ(error.what(), R"(OpenAI HTTP 429: {"error":{"type":"insufficient_quota"}})");
    }

    // Only the first 20,001 bytes of an error body are read.
    Reply large = Reply::error(400, "");
    // The limit falls inside the second chunk: 15,000 + 5,001 = 20,001 bytes, so no "c" may appear
    // in the payload.
    large.chunks = {std::string(15'000, 'a'), std::string(15'000, 'b'), std::string(15'000, 'c')};
    server.enqueue(large);
    try {
        stream(chatBody);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.payload(), std::string(15'000, 'a') + std::string(5'001, 'b'));
    }
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_THAT(waits, IsEmpty());
}

TEST_F(OpenAIClientStreamTest, StreamCutShort) {
    // Ends normally, but without a completed response: the deltas were still delivered.
    server.enqueue(Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Hi"}}}));
    try {
        stream(chatBody);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_STREQ(error.what(), "Unexpected OpenAI response: the stream ended before the response completed");
    }
    EXPECT_THAT(deltas, ElementsAre("Hi"));

    // The connection breaks, or the service falls silent, after text was passed on: the transport
    // error is passed on, never retried (another attempt would pass the text on again).
    Reply broken = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Ho"}}}, false);
    broken.ending = Reply::Ending::drop;
    server.enqueue(broken);
    EXPECT_THROW(stream(chatBody), NetworkError);
    EXPECT_THAT(deltas, ElementsAre("Hi", "Ho"));

    // The short idle limit needs its own client, but it writes to the same waits and deltas, so
    // the closing checks cover all three calls.
    const OpenAIClient impatient(server.apiKey(), {.baseURL = server.baseURL(),
                                                   .waiter = [this](std::chrono::seconds wait, std::stop_token) {
                                                       waits.push_back(wait);
                                                   },
                                                   .timeouts = {.idle = 1s}});
    Reply silent = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Hu"}}}, false);
    silent.ending = Reply::Ending::stall;
    server.enqueue(silent);
    try {
        impatient.streamResponse(chatBody, [this](const std::string& delta) { deltas.push_back(delta); });
        ADD_FAILURE() << "no error";
    } catch (const NetworkError& error) {
        // The kind tells the idle limit apart from a broken connection, which is a NetworkError
        // too.
        EXPECT_EQ(error.kind(), NetworkError::Kind::timedOut);
    }
    EXPECT_THAT(deltas, ElementsAre("Hi", "Ho", "Hu"));
    EXPECT_THAT(waits, IsEmpty());
    EXPECT_EQ(server.requestCount(), 3u);
}

// --- cancellation ---

// Starts `call` on another thread, waits until the server holds its request, requests a stop
// and expects the call to end with Cancelled.
void expectCancelledInFlight(FakeModelServer& server, std::size_t requestsBefore,
                             const std::function<void(std::stop_token)>& call) {
    std::stop_source stop;
    // The async policy forces a separate thread; a deferred call would not start until get() and
    // no request would ever arrive.
    auto result = std::async(std::launch::async, [&] { call(stop.get_token()); });
    // The server counts requests over its whole life, so callers pass how many came before.
    // Stopping earlier could cancel the call before it sent anything, which is a different case.
    ASSERT_TRUE(server.waitForRequests(requestsBefore + 1));
    stop.request_stop();
    // Generous: this checks that the call returns at all, not how fast.
    const bool returned = result.wait_for(test::patience) == std::future_status::ready;
    // The future's destructor blocks until the call has ended, so a stuck call must be let go
    // before the assertion leaves this function.
    if (!returned) server.releaseStalled();
    ASSERT_TRUE(returned);
    EXPECT_THROW(result.get(), Cancelled);
}

TEST_F(OpenAIClientStreamTest, StopEndsARequestInFlight) {
    server.enqueue(Reply::stalled());
    expectCancelledInFlight(server, 0, [&](std::stop_token stop) { client.post("responses", chatBody, stop); });

    // Here the response has already begun when it stalls, so the stop must also end the reading of
    // a body.
    Reply stalledStream = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "a"}}}, false);
    stalledStream.ending = Reply::Ending::stall;
    server.enqueue(stalledStream);
    expectCancelledInFlight(server, 1, [&](std::stop_token stop) {
        client.streamResponse(chatBody, [](const std::string&) {}, stop);
    });

    server.enqueue(Reply::stalled());
    expectCancelledInFlight(server, 2, [&](std::stop_token stop) {
        client.structured<json>("gpt-5", "i", {}, "page_transcription", json::object(), "low", stop);
    });
    // A cancelled attempt must not be taken for a lost connection and repeated.
    EXPECT_THAT(waits, IsEmpty());
}

TEST_F(OpenAIClientStreamTest, StopEndsTheWaitBetweenAttempts) {
    OpenAIClient sleeping(server.apiKey(), {.baseURL = server.baseURL()});  // the real waiter
    server.enqueue(Reply::error(503, "busy"));
    // Were the stop ignored, the second attempt would succeed with this object and the missing
    // Cancelled would fail the test. The stop follows the arrival of the first request, so it may
    // also fall just before the wait begins.
    server.enqueue(Reply::json({{"unexpected", "second attempt"}}));
    expectCancelledInFlight(server, 0, [&](std::stop_token stop) { sleeping.post("responses", chatBody, stop); });
}

TEST_F(OpenAIClientStreamTest, AStopRequestedBeforehandSendsNothing) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(client.post("responses", chatBody, stop.get_token()), Cancelled);
    EXPECT_THROW(client.listModels(stop.get_token()), Cancelled);
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace zelt
