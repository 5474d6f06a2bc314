#include "ZeltCore/processing/OpenAIClient.hpp"

#include "ZeltCore/net/NetworkError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/FakeModelServer.hpp"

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

class OpenAIClientStreamTest : public ::testing::Test {
protected:
    json stream(const json& body) {
        return client.streamResponse(body, [this](const std::string& delta) { deltas.push_back(delta); });
    }

    FakeModelServer server;
    std::vector<std::chrono::seconds> waits;
    std::vector<std::string> deltas;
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
    reply.chunks = {"event: response.output_text.delta\r", "\ndata: " + delta.substr(0, 10), delta.substr(10) + "\r\r",
                    "data: " + delta + "\n", "\n: ping\r\n\r\nda", "ta:" + done + "\r", "\n"};
    server.enqueue(reply);
    EXPECT_EQ(stream(chatBody), (json{{"id", "r"}}));
    EXPECT_THAT(deltas, ElementsAre("\u010d", "\u010d"));
}

TEST_F(OpenAIClientStreamTest, RetryableStatusFallsBackToOneOrdinaryRequest) {
    server.enqueue(Reply::error(503, "busy").expecting({.stream = true}));
    server.enqueue(Reply::error(502, "still busy").expecting({.stream = false}));
    server.enqueue(Reply::json({{"id", "plain"}}).expecting({.stream = false}));
    EXPECT_EQ(stream(chatBody), (json{{"id", "plain"}}));
    EXPECT_THAT(deltas, IsEmpty());
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>{2s});  // the ordinary request's own retry
    ASSERT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.requests()[1].json, chatBody);  // the caller's body, without "stream"
    EXPECT_THAT(server.problems(), IsEmpty());
}

TEST_F(OpenAIClientStreamTest, OtherStatusesFailAtOnce) {
    server.enqueue(Reply::error(429, R"({"error":{"type":"insufficient_quota"}})"));
    try {
        stream(chatBody);
        ADD_FAILURE() << "no error";
    } catch (const OpenAIError& error) {
        EXPECT_STREQ(error.what(), R"(OpenAI HTTP 429: {"error":{"type":"insufficient_quota"}})");
    }

    // Only the first 20,001 bytes of an error body are read.
    Reply large = Reply::error(400, "");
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

    // The connection breaks mid-stream: the transport error is passed on, never retried.
    Reply broken = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Ho"}}}, false);
    broken.ending = Reply::Ending::drop;
    server.enqueue(broken);
    EXPECT_THROW(stream(chatBody), NetworkError);
    EXPECT_THAT(deltas, ElementsAre("Hi", "Ho"));
    EXPECT_THAT(waits, IsEmpty());
    EXPECT_EQ(server.requestCount(), 2u);
}

// --- cancellation ---

// Starts `call` on another thread, waits until the server holds its request, requests a stop
// and expects the call to end with Cancelled.
void expectCancelledInFlight(FakeModelServer& server, std::size_t requestsBefore,
                             const std::function<void(std::stop_token)>& call) {
    std::stop_source stop;
    auto result = std::async(std::launch::async, [&] { call(stop.get_token()); });
    ASSERT_TRUE(server.waitForRequests(requestsBefore + 1));
    stop.request_stop();
    // Generous: this checks that the call returns at all, not how fast.
    const bool returned = result.wait_for(60s) == std::future_status::ready;
    if (!returned) server.releaseStalled();
    ASSERT_TRUE(returned);
    EXPECT_THROW(result.get(), Cancelled);
}

TEST_F(OpenAIClientStreamTest, StopEndsARequestInFlight) {
    server.enqueue(Reply::stalled());
    expectCancelledInFlight(server, 0, [&](std::stop_token stop) { client.post("responses", chatBody, stop); });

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
    EXPECT_THAT(waits, IsEmpty());
}

TEST_F(OpenAIClientStreamTest, StopEndsTheWaitBetweenAttempts) {
    OpenAIClient sleeping(server.apiKey(), {.baseURL = server.baseURL()});  // the real waiter
    server.enqueue(Reply::error(503, "busy"));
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
