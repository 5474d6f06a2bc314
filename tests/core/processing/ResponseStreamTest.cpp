/*
 * Feeds hand-built server-sent event streams to ResponseStream and checks the text deltas it
 * passes to its callback, the final response and the error words. Most tests go through read(),
 * which runs feed() and then finish() and gathers all three results in an Outcome. The
 * cancellation test drives the stream itself, because it needs a stop token and a different
 * exception.
 */
#include "ZeltCore/processing/ResponseStream.hpp"

#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/Cancelled.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using json = nlohmann::json;

struct Outcome {
    std::vector<std::string> deltas;
    json response;          // the final response, when the stream succeeded
    std::string error;      // what() of an OpenAIError, when it failed
};

// Either feed() or finish() may throw: an error event is reported through one path with a stream
// that merely ended early. The callback writes straight into outcome, so deltas delivered before a
// throw are kept, while response stays null.
Outcome read(const std::string& stream) {
    Outcome outcome;
    ResponseStream events([&](const std::string& delta) { outcome.deltas.push_back(delta); }, {});
    try {
        events.feed(stream);
        outcome.response = events.finish();
    } catch (const OpenAIError& error) {
        EXPECT_EQ(error.kind(), OpenAIError::Kind::badResponse);
        outcome.error = error.what();
    }
    return outcome;
}

// dump() without an indent escapes line breaks inside strings, so an event always fits on one data
// line; the blank line ends it.
std::string data(const json& event) {
    return "data: " + event.dump() + "\n\n";
}

const json completed = {{"type", "response.completed"}, {"response", {{"id", "r1"}, {"status", "completed"}}}};

TEST(ResponseStreamTest, DeltasThenCompletedResponse) {
    // Between the two good deltas and the completed event stand a comment, text that is not JSON,
    // an array, a numeric delta and a created event, and none of them may add a delta or fail the
    // stream. The "lo" line is followed by the non-JSON line with no blank line between, so each
    // data line must be parsed on its own; joined, they would lose "lo". The tab before it and the
    // blanks after it are tolerated.
    const Outcome outcome = read("event: response.output_text.delta\n" +
                                 data({{"type", "response.output_text.delta"}, {"delta", "Hel"}}) +
                                 ": keep-alive\n\n" +
                                 "data:\t" + json{{"type", "response.output_text.delta"}, {"delta", "lo"}}.dump() + " \t\n" +
                                 "data: not json at all\n" +
                                 "data: [1, 2]\n" +
                                 data({{"type", "response.output_text.delta"}, {"delta", 5}}) +
                                 data({{"type", "response.created"}, {"response", {{"id", "r0"}}}}) +
                                 "event: response.completed\n" + data(completed) + "data: [DONE]\n\n");
    EXPECT_EQ(outcome.deltas, (std::vector<std::string>{"Hel", "lo"}));
    EXPECT_EQ(outcome.response, completed["response"]);
    EXPECT_EQ(outcome.error, "");
}

TEST(ResponseStreamTest, FinalResponseRules) {
    // An incomplete response still counts as a final one and is returned, not reported as an
    // error.
    const json incomplete = {{"type", "response.incomplete"}, {"response", {{"status", "incomplete"}}}};
    const json laterCompleted = {{"type", "response.completed"}, {"response", {{"id", "r2"}}}};
    const json withoutResponse = {{"type", "response.completed"}, {"response", "oops"}};

    EXPECT_EQ(read(data(incomplete)).response, incomplete["response"]);
    // With two completed events the later response wins, r2 over r1.
    EXPECT_EQ(read(data(completed) + data(laterCompleted)).response, laterCompleted["response"]);
    // A completed event without a response object drops the one kept so far.
    EXPECT_EQ(read(data(completed) + data(withoutResponse)).error,
              "Unexpected OpenAI response: the stream ended before the response completed");
}

TEST(ResponseStreamTest, Failures) {
    struct Case {
        const char* name;
        std::string stream;
        std::string error;
    };
    // Written by hand with type before code: json sorts its keys, so a parsed and dumped copy
    // would start with code. The expected error thus proves that the received line is quoted, less
    // its trailing blanks.
    const std::string errorWithoutMessage = R"({"type":"error","code":"x"})";
    // For an error event the message is looked for in order: its own, then the nested one, then
    // the raw data. A failed response without a message gets a fixed phrase instead.
    const std::vector<Case> cases = {
        {"ended early", data({{"type", "response.output_text.delta"}, {"delta", "a"}}),
         "Unexpected OpenAI response: the stream ended before the response completed"},
        {"failed with message",
         data({{"type", "response.failed"}, {"response", {{"error", {{"message", "server overloaded"}}}}}}),
         "Unexpected OpenAI response: server overloaded"},
        {"failed without message", data({{"type", "response.failed"}, {"response", {{"error", nullptr}}}}),
         "Unexpected OpenAI response: the response failed"},
        {"error with own message", data({{"type", "error"}, {"message", "bad"}, {"error", {{"message", "inner"}}}}),
         "Unexpected OpenAI response: bad"},
        {"error with nested message", data({{"type", "error"}, {"error", {{"message", "inner"}}}}),
         "Unexpected OpenAI response: inner"},
        {"error without message", "data: " + errorWithoutMessage + "  \n",
         "Unexpected OpenAI response: " + errorWithoutMessage},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.stream).error, c.error) << c.name;
}

TEST(ResponseStreamTest, DeltasBeforeAFailureStayDelivered) {
    const Outcome outcome = read(data({{"type", "response.output_text.delta"}, {"delta", "a"}}) +
                                 data({{"type", "error"}, {"message", "m"}}) +
                                 data({{"type", "response.output_text.delta"}, {"delta", "b"}}));
    // The "b" after the error event is in the same feed() call, yet must not reach the callback.
    EXPECT_EQ(outcome.deltas, std::vector<std::string>{"a"});
    EXPECT_EQ(outcome.error, "Unexpected OpenAI response: m");
}

TEST(ResponseStreamTest, InvalidUTF8InADeltaIsReplaced) {
    // Built as raw text because dump() throws on invalid UTF-8. The byte 0xFF becomes U+FFFD,
    // which is EF BF BD. Both literals are split before b, which would otherwise be read as a
    // further hex digit.
    const Outcome outcome = read("data: {\"type\":\"response.output_text.delta\",\"delta\":\"a\xff" "b\"}\n" + data(completed));
    EXPECT_EQ(outcome.deltas, std::vector<std::string>{"a\xef\xbf\xbd" "b"});
}

TEST(ResponseStreamTest, CancellationStopsBeforeTheNextLine) {
    std::stop_source stop;
    std::vector<std::string> deltas;
    // The stop is requested while the first delta is being delivered, and both events arrive in
    // one feed() call, so the token must be checked between lines and not just on entry.
    ResponseStream events([&](const std::string& delta) {
        deltas.push_back(delta);
        stop.request_stop();
    }, stop.get_token());
    EXPECT_THROW(events.feed(data({{"type", "response.output_text.delta"}, {"delta", "a"}}) +
                             data({{"type", "response.output_text.delta"}, {"delta", "b"}})),
                 Cancelled);
    EXPECT_EQ(deltas, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace zelt
