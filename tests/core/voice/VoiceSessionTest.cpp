#include "ZeltCore/voice/VoiceSession.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "tests/core/voice/VoiceFixture.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using State = VoiceState;

using test::audioDelta;
using test::event;
using test::responseDone;
using VoiceSessionTest = test::VoiceFixture;

// Each row: what the server reports, then the state the voice bar shows.
TEST_F(VoiceSessionTest, TheStateFollowsTheEvents) {
    useMicrophone();
    startReady();
    struct Row {
        const char* what;
        json event;
        State state;
    };
    const Row rows[] = {
        {"the user starts to speak", event("input_audio_buffer.speech_started"), State::hearing},
        {"audio while hearing keeps hearing", audioDelta(0.05), State::hearing},
        {"a response starting while hearing keeps hearing", event("response.created"), State::hearing},
        {"the user stops", event("input_audio_buffer.speech_stopped"), State::thinking},
        {"the answer's audio", audioDelta(10.0), State::speaking},
        {"the answer ends with audio still queued", responseDone(), State::speaking},
        {"another response starts", event("response.created"), State::thinking},
        {"the user talks over it", event("input_audio_buffer.speech_started"), State::hearing},
        {"an error changes nothing", event("error", {{"error", {{"message", "Rate limited"}}}}), State::hearing},
        {"the user stops again", event("input_audio_buffer.speech_stopped"), State::thinking},
        {"an answer without audio", responseDone(), State::listening},
    };
    std::size_t soundAtBargeIn = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        apply({row.event});
        EXPECT_EQ(session->state(), row.state);
        if (std::string_view(row.what) == "the user talks over it") soundAtBargeIn = soundFrames.load();
    }
    EXPECT_EQ(session->error(), "Rate limited");
    // The barge-in silenced the long answer at once: at most the buffers already on their way.
    EXPECT_LE(soundFrames.load(), soundAtBargeIn + 3 * 480);

    // A short answer plays out: speaking, then listening when the last buffer has been heard.
    apply({audioDelta(0.1)});
    EXPECT_EQ(session->state(), State::speaking);
    ASSERT_TRUE(waitForState(State::listening));
    EXPECT_GT(soundFrames.load(), 0u);
}

TEST_F(VoiceSessionTest, PushToTalkSendsOnlyWhileHeldAndCommitsOnRelease) {
    useMicrophone(test::syntheticSpeech(48000, 1.0));
    startReady(true);
    EXPECT_TRUE(session->pushToTalk());
    // The microphone runs (the bar's meter moves) but nothing is sent while the button is up.
    ASSERT_TRUE(loop.runUntil([&] { return session->inputLevel() > 0.01f; }));
    EXPECT_THAT(server.receivedOfType("input_audio_buffer.append"), IsEmpty());

    session->setTalking(true);
    session->setTalking(true);  // a second press is the same press
    EXPECT_TRUE(session->talking());
    EXPECT_EQ(session->state(), State::hearing);
    ASSERT_FALSE(server.waitFor("input_audio_buffer.append").is_null());

    session->setTalking(false);
    EXPECT_EQ(session->state(), State::thinking);
    ASSERT_FALSE(server.waitFor("response.create").is_null());
    EXPECT_EQ(server.receivedOfType("input_audio_buffer.clear").size(), 1u);
    EXPECT_EQ(server.receivedOfType("input_audio_buffer.commit").size(), 1u);
}

TEST_F(VoiceSessionTest, WithoutPushToTalkTheButtonDoesNothing) {
    useMicrophone();
    startReady(false);
    session->setTalking(true);
    EXPECT_FALSE(session->talking());
    EXPECT_EQ(session->state(), State::listening);
}

// The user's End and the service's close end a conversation the same way, and the next
// conversation starts afresh: no button held, no old item ids, no tool steps of the last one.
TEST_F(VoiceSessionTest, BothEndingsLeaveNothingForTheNextConversation) {
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser ? "ended by the user" : "closed by the service");
        messages.clear();
        revision = 0;
        useMicrophone();
        startReady(true);
        session->setTalking(true);
        apply({event("input_audio_buffer.committed", {{"item_id", "user1"}}),
               event("conversation.item.input_audio_transcription.completed", {{"item_id", "user1"}, {"transcript", "Hello"}}),
               event("input_audio_buffer.committed", {{"item_id", "user2"}}),
               responseDone({{{"type", "function_call"}, {"name", "search_records"}, {"arguments", R"({"query": "x"})"},
                              {"call_id", "c1"}}})});
        ASSERT_TRUE(loop.runUntil([&] { return revision >= 6; }));  // ready, four events, the tool's step
        const int savesBefore = saves;

        if (byUser) {
            session->stop();
        } else {
            server.close(1011, "The service is restarting.");
            ASSERT_TRUE(waitForState(State::off));
        }
        EXPECT_EQ(session->state(), State::off);
        EXPECT_FALSE(session->live());
        EXPECT_FALSE(session->talking());
        EXPECT_EQ(session->inputLevel(), 0.0f);
        EXPECT_EQ(session->error(), byUser ? std::nullopt : std::optional<std::string>("The service is restarting."));
        // The placeholder of the turn that never got words is gone; the conversation is saved.
        EXPECT_THAT(shown(), ElementsAre("user (spoken): Hello"));
        EXPECT_EQ(saves, savesBefore + 1);

        startReady(true);
        session->setTalking(true);
        EXPECT_TRUE(session->talking());
        EXPECT_FALSE(server.waitFor("input_audio_buffer.clear").is_null());  // on the new connection
        apply({event("conversation.item.input_audio_transcription.delta", {{"item_id", "user1"}, {"delta", "Again"}}),
               event("response.output_audio_transcript.delta", {{"item_id", "a1"}, {"delta", "Sure"}})});
        EXPECT_THAT(shown(), ElementsAre("user (spoken): Hello", "user (spoken): Again", "assistant (spoken): Sure"));
        session->stop();
    }
}

TEST_F(VoiceSessionTest, AQuestionTypedWhileConnectingIsSentOnceWhenReady) {
    messages.push_back(ChatTranscript::Message("user", "Earlier question", false));
    messages.push_back(ChatTranscript::Message("assistant", "Earlier answer", false));
    makeSession();
    session->start(settings());
    ASSERT_TRUE(loop.runUntil([&] { return server.connections() == 1 && session->live(); }));
    session->ask("What was my glucose?");
    EXPECT_THAT(shown(), ElementsAre("user: Earlier question", "assistant: Earlier answer", "user: What was my glucose?"));
    EXPECT_EQ(revision, 1);
    EXPECT_THAT(notes, ElementsAre(std::pair<std::string, std::string>{"user", "What was my glucose?"}));

    server.send({{"type", "session.created"}});
    ASSERT_FALSE(server.waitFor("session.update").is_null());
    server.send({{"type", "session.updated"}});
    ASSERT_TRUE(waitForState(State::listening));
    ASSERT_FALSE(server.waitFor("response.create").is_null());

    // The earlier turns are replayed as history; the held question goes once, as a question.
    std::vector<std::string> sent;
    for (const test::FakeRealtimeServer::Message& message : server.received()) {
        const json parsed = json::parse(message.data);
        std::string type = parsed["type"];
        if (type == "conversation.item.create") type += " " + parsed["item"]["content"][0]["text"].get<std::string>();
        if (type != "input_audio_buffer.append") sent.push_back(type);
    }
    EXPECT_THAT(sent, ElementsAre("session.update", "conversation.item.create Earlier question",
                                  "conversation.item.create Earlier answer",
                                  "conversation.item.create What was my glucose?", "response.create"));

    // Once ready, a typed question goes straight in.
    session->ask("And my cholesterol?");
    ASSERT_FALSE(server.waitFor("response.create", 2).is_null());
}

TEST_F(VoiceSessionTest, SpokenTurnsBecomeMessages) {
    useMicrophone();
    startReady();
    apply({event("input_audio_buffer.committed", {{"item_id", "u1"}})});
    EXPECT_THAT(shown(), ElementsAre("user (spoken): "));
    // An empty final transcript takes the turn away; a failed one says so.
    apply({event("conversation.item.input_audio_transcription.completed", {{"item_id", "u1"}, {"transcript", "  "}}),
           event("input_audio_buffer.committed", {{"item_id", "u2"}}),
           event("conversation.item.input_audio_transcription.failed", {{"item_id", "u2"}})});
    EXPECT_THAT(shown(), ElementsAre("user (spoken): (couldn't transcribe that)"));
    // Deltas grow a turn, the final transcript replaces them.
    apply({event("conversation.item.input_audio_transcription.delta", {{"item_id", "u3"}, {"delta", "How "}}),
           event("conversation.item.input_audio_transcription.delta", {{"item_id", "u3"}, {"delta", "is"}})});
    EXPECT_EQ(messages.back().text, "How is");
    apply({event("conversation.item.input_audio_transcription.completed", {{"item_id", "u3"}, {"transcript", "How is my LDL?"}})});
    EXPECT_EQ(messages.back().text, "How is my LDL?");
    // The answer grows with its deltas; a final text that is empty keeps what streamed.
    apply({event("response.output_audio_transcript.delta", {{"item_id", "a1"}, {"delta", "It fell"}}),
           event("response.output_audio_transcript.delta", {{"item_id", "a1"}, {"delta", " a little."}}),
           event("response.output_audio_transcript.done", {{"item_id", "a1"}, {"transcript", ""}})});
    EXPECT_EQ(messages.back().text, "It fell a little.");
    EXPECT_EQ(notes.back(), (std::pair<std::string, std::string>{"assistant", "It fell a little."}));

    // Steps of a last response without any spoken answer go to the last spoken answer.
    apply({responseDone({{{"type", "function_call"}, {"name", "sql_query"}, {"arguments", R"({"sql": "SELECT 1"})"},
                          {"call_id", "c1"}}})});
    ASSERT_TRUE(loop.runUntil([&] { return session->state() == State::thinking; }));  // the tool ran
    apply({responseDone()});
    EXPECT_THAT(shown(), ElementsAre("user (spoken): (couldn't transcribe that)", "user (spoken): How is my LDL?",
                                     "assistant (spoken): It fell a little. [sql_query]"));
}

TEST_F(VoiceSessionTest, StartingNeedsAKeyAndReportsWhatFails) {
    makeSession();
    Settings noKey = settings();
    noKey.openaiAPIKey = " ";
    session->start(noKey);
    EXPECT_EQ(session->state(), State::off);
    EXPECT_EQ(session->error(), "Add your OpenAI API key in Settings (Ctrl+,) first.");

    // The tools' database cannot be opened: the state returns to off with its message.
    const std::string failure = DatabaseError::open("unable to open database file").what();
    openTools = []() -> std::shared_ptr<ChatTools> { throw DatabaseError::open("unable to open database file"); };
    session->start(settings());
    EXPECT_EQ(session->error(), std::nullopt);  // a new start clears the last error
    ASSERT_TRUE(waitForState(State::off));
    EXPECT_EQ(session->error(), failure);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(VoiceSessionTest, WithoutAMicrophoneTheConversationEndsWithTheAudioError) {
    audio.input = false;
    makeSession();
    messages.push_back(ChatTranscript::Message("user", "Earlier question", false));
    session->start(settings());
    ASSERT_TRUE(loop.runUntil([&] { return server.connections() == 1; }));
    session->start(settings());  // while one is on: nothing
    server.send({{"type", "session.created"}});
    ASSERT_FALSE(server.waitFor("session.update").is_null());
    server.send({{"type", "session.updated"}});
    ASSERT_TRUE(loop.runUntil([&] { return session->error().has_value(); }));
    EXPECT_EQ(session->error(), "Could not start audio: No microphone is available.");
    EXPECT_EQ(session->state(), State::off);
    EXPECT_FALSE(session->live());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(server.waitForEnd());
    EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace zelt
