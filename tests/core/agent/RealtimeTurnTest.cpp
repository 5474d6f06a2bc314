// A whole spoken turn against the fake realtime server: the user's audio goes up, their words
// come back transcribed, the model looks something up in the records with a tool and answers
// in voice.
#include "ZeltCore/agent/RealtimeClient.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/util/Base64.hpp"
#include "tests/core/agent/RealtimeFixture.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using test::describe;
using test::Event;
using test::Kind;
using ::testing::HasSubstr;

using RealtimeTurn = test::RealtimeFixture;

// The test plays the server's part line by line, and waits wherever the next message depends on
// something the client must send first.
TEST_F(RealtimeTurn, SpokenQuestionAnsweredFromTheRecords) {
    makeReady();
    // Each seeded turn goes up as a conversation.item.create, which is why the tool's output is
    // awaited as the third one below.
    client->seed({{"user", "Hello"}, {"assistant", "Hi, how can I help?"}});

    // The microphone delivers three buffers of 20 ms.
    const std::string silence(960, '\0');
    for (int i = 0; i < 3; ++i) client->sendAudio(silence);
    // Waits for the third append, so all three buffers have reached the server before it reports
    // speech.
    ASSERT_FALSE(server.waitFor("input_audio_buffer.append", 3).is_null());

    server.send({{"type", "input_audio_buffer.speech_started"}});
    server.send({{"type", "input_audio_buffer.speech_stopped"}});
    // The same item id runs through the commit, the delta and the finished transcript, and the
    // client must hand it on with each.
    server.send({{"type", "input_audio_buffer.committed"}, {"item_id", "user1"}});
    server.send({{"type", "conversation.item.input_audio_transcription.delta"}, {"item_id", "user1"}, {"delta", "What was my"}});
    // The spaces and the line break around the words are there to be trimmed in the reported
    // transcript.
    server.send({{"type", "conversation.item.input_audio_transcription.completed"},
                 {"item_id", "user1"},
                 {"transcript", " What was my glucose?\n"}});
    server.send({{"type", "response.created"}});
    // The reply holds no speech, only a function call. It starts the tool and closes the first of
    // the two responses in this turn.
    server.send({{"type", "response.done"},
                 {"response",
                  {{"status", "completed"},
                   {"output",
                    {{{"type", "function_call"}, {"name", "search_records"}, {"arguments", R"({"query": "glucose"})"},
                      {"call_id", "call_1"}}}},
                   {"usage", {{"input_tokens", 100}, {"output_tokens", 20}, {"total_tokens", 120}}}}}});

    // The model gets the tool's answer from the records and is asked to go on.
    const json output = server.waitFor("conversation.item.create", 3);  // after the two seeded turns
    ASSERT_TRUE(output.is_object());
    EXPECT_EQ(output["item"]["type"], "function_call_output");
    EXPECT_EQ(output["item"]["call_id"], "call_1");
    // The id of the one record in the fixture's library, which shows that the answer comes from a
    // real search.
    EXPECT_THAT(output["item"]["output"].get<std::string>(), HasSubstr("aaaa000000000001"));
    // The second response starts only after this request, which places the tool step between the
    // two responses in the log.
    ASSERT_FALSE(server.waitFor("response.create").is_null());

    // The two chunks have different bytes, so swapped or merged audio would show in the
    // comparison.
    const std::string voice1(480, '\x11');
    const std::string voice2(480, '\x22');
    server.send({{"type", "response.created"}});
    server.send({{"type", "response.output_audio_transcript.delta"}, {"item_id", "answer1"}, {"delta", "Your glucose"}});
    server.send({{"type", "response.output_audio.delta"}, {"item_id", "answer1"}, {"delta", base64Encode(voice1)}});
    server.send({{"type", "response.output_audio.delta"}, {"item_id", "answer1"}, {"delta", base64Encode(voice2)}});
    server.send({{"type", "response.output_audio_transcript.done"},
                 {"item_id", "answer1"},
                 {"transcript", "Your glucose was 5.4 mmol/L."}});
    server.send({{"type", "response.done"}, {"response", {{"status", "completed"}, {"output", json::array()}}}});
    // Waiting for the kind alone would stop at the first response.done, which has token counts and
    // tool_calls 1. The exact usage map picks out the second.
    ASSERT_TRUE(log.waitFor([](const Event& event) {
        return event.kind == Kind::responseDone && event.usage == std::map<std::string, std::int64_t>{{"tool_calls", 0}};
    }));

    const std::vector<Event> events = test::without(log.all(), {Kind::raw, Kind::connected, Kind::ready});
    // Six events up to the start of the first response, its end, the tool step, and six for the
    // spoken answer make 14. The slices below rely on this count.
    ASSERT_EQ(events.size(), 14u) << describe(events);
    EXPECT_EQ(std::vector<Event>(events.begin(), events.begin() + 6),
              (std::vector<Event>{Event::of(Kind::speechStarted), Event::of(Kind::speechStopped),
                                  Event::userCommitted("user1"),
                                  Event::withText(Kind::userTranscriptDelta, "What was my", "user1"),
                                  Event::withText(Kind::userTranscript, "What was my glucose?", "user1"),
                                  Event::of(Kind::responseStarted)}));
    // The token counts are the server's; tool_calls is added by the client from the calls it found
    // in the output.
    EXPECT_EQ(events[6], Event::responseDone({{"input_tokens", 100}, {"output_tokens", 20}, {"total_tokens", 120}, {"tool_calls", 1}}));
    ASSERT_EQ(events[7].kind, Kind::toolStep) << describe(events);
    EXPECT_EQ(events[7].step->tool, "search_records");
    EXPECT_EQ(events[7].step->summary, "Searched: glucose");
    EXPECT_EQ(std::vector<Event>(events.begin() + 8, events.end()),
              (std::vector<Event>{Event::of(Kind::responseStarted),
                                  Event::withText(Kind::assistantDelta, "Your glucose", "answer1"), Event::audio(voice1),
                                  Event::audio(voice2),
                                  Event::withText(Kind::assistantDone, "Your glucose was 5.4 mmol/L.", "answer1"),
                                  Event::responseDone({{"tool_calls", 0}})}));

    // Taken before closing, so that the last comparison sees just what close() brings about.
    const std::size_t from = log.size();
    client->close();
    ASSERT_TRUE(server.waitForEnd());
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(server.clientCloseCode(), 1000);
    const auto all = log.all();
    // Closing on request gives a single closed event without an error text, and nothing else.
    EXPECT_EQ(std::vector<Event>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()),
              std::vector<Event>{Event::closed(std::nullopt)});
}

}  // namespace
}  // namespace zelt
