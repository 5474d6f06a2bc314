/*
 * Plays scripted server messages to a connected realtime client and checks both of its outlets:
 * the events it reports and the messages it sends back. A table runs message after message over
 * one connection and compares the complete event list for each. Two further tests finish a
 * response with function calls, wait for the client's response.create, and only then read the tool
 * outputs from what the server received. That wait is what makes the tool results checkable,
 * because the tools run on a thread of their own.
 */
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/core/agent/RealtimeFixture.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using test::describe;
using test::Event;
using test::Kind;
using ::testing::ElementsAre;

using RealtimeEvents = test::RealtimeFixture;

struct Case {
    std::string name;
    std::string wire;  // the message as the server sends it
    // The complete list in order, the raw event first; empty means the client must report nothing
    // at all.
    std::vector<Event> expected;
    // Last and defaulted, so that cases for ordinary text frames can leave it out.
    bool binary = false;
};

// Serialises the event, so the wire text is valid JSON and goes out as a text frame. Malformed
// messages and binary frames can't be made this way and are written out as a Case.
Case of(std::string name, const json& event, std::vector<Event> expected) {
    return {std::move(name), event.dump(), std::move(expected)};
}

// The cases share one client, so each also shows that the messages before it, broken ones
// included, left the connection working.
TEST_F(RealtimeEvents, EachServerEventBecomesItsEvents) {
    // Kept in a variable because the expected text is its own dump: when "error" is not an object
    // with a message, the client reports the whole event, here {"error":"Something
    // broke","type":"error"}.
    const json plainError = {{"type", "error"}, {"error", "Something broke"}};
    // An object with a string "type" gives a raw event even when nothing else can be made of it,
    // as with the audio that isn't base64. Missing text becomes "" and an item_id that is a number
    // becomes an empty id. In the usage case only integers survive: 12.5, "30" and null are
    // dropped while 0 is kept, and nested counts are flattened, so audio_tokens 7 under
    // input_token_details becomes input_audio_tokens. The byte 0xff, invalid in UTF-8, arrives as
    // U+FFFD.
    const std::vector<Case> cases = {
        {"not JSON", "{type", {}},
        {"not an object", R"(["session.updated"])", {}},
        of("no type", {{"item_id", "i1"}}, {}),
        of("type a number", {{"type", 5}}, {}),
        of("unknown type", {{"type", "rate_limits.updated"}}, {Event::raw("rate_limits.updated")}),
        of("speech started", {{"type", "input_audio_buffer.speech_started"}},
           {Event::raw("input_audio_buffer.speech_started"), Event::of(Kind::speechStarted)}),
        of("speech stopped", {{"type", "input_audio_buffer.speech_stopped"}},
           {Event::raw("input_audio_buffer.speech_stopped"), Event::of(Kind::speechStopped)}),
        of("committed", {{"type", "input_audio_buffer.committed"}, {"item_id", "i1"}},
           {Event::raw("input_audio_buffer.committed"), Event::userCommitted("i1")}),
        of("committed without item", {{"type", "input_audio_buffer.committed"}},
           {Event::raw("input_audio_buffer.committed")}),
        of("user delta", {{"type", "conversation.item.input_audio_transcription.delta"}, {"item_id", "i1"}, {"delta", "Wha"}},
           {Event::raw("conversation.item.input_audio_transcription.delta"),
            Event::withText(Kind::userTranscriptDelta, "Wha", "i1")}),
        of("user delta without text", {{"type", "conversation.item.input_audio_transcription.delta"}, {"item_id", 7}},
           {Event::raw("conversation.item.input_audio_transcription.delta"), Event::withText(Kind::userTranscriptDelta, "")}),
        of("user transcript trimmed",
           {{"type", "conversation.item.input_audio_transcription.completed"}, {"item_id", "i1"}, {"transcript", "  glucose\n"}},
           {Event::raw("conversation.item.input_audio_transcription.completed"),
            Event::withText(Kind::userTranscript, "glucose", "i1")}),
        of("user transcript absent", {{"type", "conversation.item.input_audio_transcription.completed"}, {"item_id", "i1"}},
           {Event::raw("conversation.item.input_audio_transcription.completed"), Event::withText(Kind::userTranscript, "", "i1")}),
        of("transcription failed", {{"type", "conversation.item.input_audio_transcription.failed"}, {"item_id", "i2"}},
           {Event::raw("conversation.item.input_audio_transcription.failed"),
            Event::withText(Kind::userTranscript, "(couldn't transcribe that)", "i2")}),
        of("response created", {{"type", "response.created"}}, {Event::raw("response.created"), Event::of(Kind::responseStarted)}),
        of("audio", {{"type", "response.output_audio.delta"}, {"delta", base64Encode(std::string("\x00\x01\xfe", 3))}},
           {Event::raw("response.output_audio.delta"), Event::audio(std::string("\x00\x01\xfe", 3))}),
        of("audio, older name", {{"type", "response.audio.delta"}, {"delta", "AAE="}},
           {Event::raw("response.audio.delta"), Event::audio(std::string("\x00\x01", 2))}),
        of("audio not base64", {{"type", "response.output_audio.delta"}, {"delta", "AA*="}}, {Event::raw("response.output_audio.delta")}),
        of("assistant transcript delta", {{"type", "response.audio_transcript.delta"}, {"item_id", "a1"}, {"delta", "Your"}},
           {Event::raw("response.audio_transcript.delta"), Event::withText(Kind::assistantDelta, "Your", "a1")}),
        of("assistant transcript delta, newer name",
           {{"type", "response.output_audio_transcript.delta"}, {"item_id", "a1"}, {"delta", "Your"}},
           {Event::raw("response.output_audio_transcript.delta"), Event::withText(Kind::assistantDelta, "Your", "a1")}),
        of("text delta", {{"type", "response.output_text.delta"}, {"item_id", "a1"}, {"delta", "5.4"}},
           {Event::raw("response.output_text.delta"), Event::withText(Kind::assistantDelta, "5.4", "a1")}),
        of("transcript done", {{"type", "response.output_audio_transcript.done"}, {"item_id", "a1"}, {"transcript", "Done."}},
           {Event::raw("response.output_audio_transcript.done"), Event::withText(Kind::assistantDone, "Done.", "a1")}),
        of("text done", {{"type", "response.text.done"}, {"item_id", "a1"}, {"text", "Done."}},
           {Event::raw("response.text.done"), Event::withText(Kind::assistantDone, "Done.", "a1")}),
        of("response done without response", {{"type", "response.done"}},
           {Event::raw("response.done"), Event::responseDone({{"tool_calls", 0}})}),
        of("failed without details", {{"type", "response.done"}, {"response", {{"status", "failed"}}}},
           {Event::raw("response.done"), Event::error("The reply failed."), Event::responseDone({{"tool_calls", 0}})}),
        of("failed with message",
           {{"type", "response.done"},
            {"response", {{"status", "failed"}, {"status_details", {{"error", {{"message", "Rate limit"}}}}}}}},
           {Event::raw("response.done"), Event::error("Rate limit"), Event::responseDone({{"tool_calls", 0}})}),
        of("usage",
           {{"type", "response.done"},
            {"response",
             {{"usage",
               {{"input_tokens", 12}, {"output_tokens", 12.5}, {"total_tokens", "30"},
                {"input_token_details", {{"audio_tokens", 7}, {"text_tokens", 5}, {"cached_tokens", 0}}},
                {"output_token_details", {{"audio_tokens", 3}, {"text_tokens", nullptr}}}}}}}},
           {Event::raw("response.done"),
            Event::responseDone({{"input_tokens", 12}, {"input_audio_tokens", 7}, {"input_text_tokens", 5},
                                 {"input_cached_tokens", 0}, {"output_audio_tokens", 3}, {"tool_calls", 0}})}),
        of("cancel not active", {{"type", "error"}, {"error", {{"code", "response_cancel_not_active"}, {"message", "x"}}}},
           {Event::raw("error")}),
        of("error with message", {{"type", "error"}, {"error", {{"code", "bad"}, {"message", "Invalid value"}}}},
           {Event::raw("error"), Event::error("Invalid value")}),
        of("error as plain text", plainError, {Event::raw("error"), Event::error(plainError.dump())}),
        {"binary frame", R"({"type": "input_audio_buffer.speech_started"})",
         {Event::raw("input_audio_buffer.speech_started"), Event::of(Kind::speechStarted)}, true},
        {"binary frame with invalid bytes",
         std::string(R"({"type": "response.text.delta", "delta": "a)") + "\xff" + "\"}",
         {Event::raw("response.text.delta"), Event::withText(Kind::assistantDelta, "a\uFFFD")}, true},
    };
    // Done once, before the loop, so the handshake's events are in the log already and stay out of
    // the first case's list.
    makeReady();
    for (const Case& one : cases) {
        // The message goes out between the noting of the log's size and the closing mark, so the
        // result holds just this case's events. An empty result is therefore a real finding and
        // not a wait cut short.
        const auto reported = reportedFor([&] { one.binary ? server.sendBinary(one.wire) : server.sendText(one.wire); });
        // A failed case doesn't stop the loop; the name and the listing tell which one it was.
        EXPECT_EQ(reported, one.expected) << one.name << "\n" << describe(reported);
    }
    EXPECT_EQ(log.count(Kind::closed), 0u);  // server errors leave the conversation open
}

// One response asks for two tools with a plain message between them. The client must skip the
// message, send one output per call in the order of the calls, and ask for the next reply a single
// time.
TEST_F(RealtimeEvents, AnswersToolCallsInOrderThenAsksOnce) {
    makeReady();
    // The arguments are JSON inside a JSON string, so they are parsed a second time by the client.
    // The second call has arguments that fail that parse, and it has no call_id; it must be
    // answered all the same.
    const json done = json::parse(R"({"type": "response.done", "response": {"status": "completed", "output": [
        {"type": "function_call", "name": "search_records", "arguments": "{\"query\": \"glucose\"}", "call_id": "c1"},
        {"type": "message", "role": "assistant"},
        {"type": "function_call", "name": "read_pages", "arguments": "{not json"}]}})");
    // The tools run on their own thread, so their steps may be reported before or after the
    // exchange's mark; they are checked once the server has the answer that follows them.
    EXPECT_EQ(test::without(exchange({done}), {Kind::raw, Kind::toolStep}),
              (std::vector<Event>{Event::responseDone({{"tool_calls", 2}})}));
    // The request follows both outputs, so from here on the steps in the log and the messages at
    // the server can be read without a further wait. A null result means the request never came.
    ASSERT_FALSE(server.waitFor("response.create").is_null());

    const std::vector<Event> steps = [&] {
        std::vector<Event> found;
        for (const Event& event : log.all()) {
            if (event.kind == Kind::toolStep) found.push_back(event);
        }
        return found;
    }();
    // Stops the test on a wrong count, since the next lines index into the list.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].step->tool, "search_records");
    EXPECT_EQ(steps[1].step->tool, "read_pages");

    const auto received = server.received();
    std::vector<json> afterUpdate;
    // Starts at 1 to pass over the session.update that the client sent during makeReady. What is
    // left must be output, output, response.create; a request between the outputs would break the
    // count or the last comparison.
    for (std::size_t i = 1; i < received.size(); ++i) afterUpdate.push_back(json::parse(received[i].data));
    ASSERT_EQ(afterUpdate.size(), 3u);
    const json first = afterUpdate[0]["item"];
    EXPECT_EQ(first["type"], "function_call_output");
    EXPECT_EQ(first["call_id"], "c1");
    // The expected text comes from running the same tool directly with the parsed arguments, so
    // the check doesn't depend on how the tool words its answer.
    EXPECT_EQ(first["output"], tools->run("search_records", json{{"query", "glucose"}}).first);
    // A call without an id is answered with an empty one.
    EXPECT_EQ(afterUpdate[1]["item"]["call_id"], "");
    // Arguments that can't be parsed count as an empty object, and the tool's own reply to that is
    // what the model gets.
    EXPECT_EQ(afterUpdate[1]["item"]["output"], tools->run("read_pages", json::object()).first);
    // Compares the whole object, so an extra field in the request would fail too.
    EXPECT_EQ(afterUpdate[2], json({{"type", "response.create"}}));
}

// The limit on a tool's output is 20000 graphemes, not bytes, and the text is simply cut there.
TEST_F(RealtimeEvents, LongToolOutputIsCutForTheModel) {
    makeReady();
    // Gives 200 rows. In each, 150 zero bytes become 300 hex digits, and each pair "00" turns into
    // one é, which makes 150 per row and 30000 in all. An é takes two bytes in UTF-8, so a cut
    // counted in bytes would give a different length.
    const std::string query =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "SELECT replace(hex(zeroblob(150)), '00', '\u00E9') AS v FROM n";
    const std::string full = tools->run("sql_query", json{{"sql", query}}).first;
    // The uncut answer has to exceed the limit, or the test would show nothing about cutting.
    ASSERT_GT(text::graphemeCount(full), 20000u);
    // The returned events are ignored, as the tool may still be running when the mark comes back.
    exchange({test::responseDone({test::functionCall("sql_query", json{{"sql", query}}.dump(), "c9")})});
    ASSERT_FALSE(server.waitFor("response.create").is_null());
    const auto outputs = server.receivedOfType("conversation.item.create");
    // One call gives one item: the rest of the text is dropped and not sent in a second message.
    ASSERT_EQ(outputs.size(), 1u);
    const std::string sent = outputs[0]["item"]["output"];
    EXPECT_EQ(text::graphemeCount(sent), 20000u);
    // An exact prefix, so no ellipsis or note is added after the cut.
    EXPECT_EQ(sent, text::graphemePrefix(full, 20000));
}

}  // namespace
}  // namespace zelt
