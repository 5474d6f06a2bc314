#include "ZeltCore/voice/VoiceSession.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "tests/core/voice/VoiceFixture.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace zelt {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using State = VoiceState;
using test::audioDelta;
using test::event;
using test::responseDone;

// The spoken turn crosses every thread of a conversation: the owner's, the session's worker,
// the audio thread, the engine's sender, the socket's and the tool thread.
using VoiceSessionConcurrency = test::VoiceFixture;

// The demo file is spoken into the session, the model looks the answer up in the records and
// says it; the turn ends up as two spoken messages, the answer with its tool step, saved.
TEST_F(VoiceSessionConcurrency, ASpokenTurnFromTheDemoFileToTheSavedConversation) {
    const std::string demo = demoFile(0.5);
    startReady(false, demo);

    // The demo's audio reaches the service unchanged, 100 ms at a time.
    const json first = server.waitFor("input_audio_buffer.append");
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(base64Decode(first["audio"].get<std::string>()),
              test::pcm16(test::syntheticSpeech(24000, 0.5)).substr(0, 4800));

    const int before = revision;
    apply({event("input_audio_buffer.speech_started"), event("input_audio_buffer.speech_stopped"),
           event("input_audio_buffer.committed", {{"item_id", "user1"}}),
           event("conversation.item.input_audio_transcription.delta", {{"item_id", "user1"}, {"delta", "What was"}}),
           event("conversation.item.input_audio_transcription.completed",
                 {{"item_id", "user1"}, {"transcript", " What was my glucose?"}}),
           event("response.created"),
           responseDone({{{"type", "function_call"}, {"name", "search_records"}, {"arguments", R"({"query": "glucose"})"},
                          {"call_id", "call_1"}}})});
    // The client runs the tool and asks for the next response; the step waits for its answer.
    ASSERT_TRUE(loop.runUntil([&] { return revision >= before + 8; }));
    EXPECT_EQ(session->state(), State::thinking);
    ASSERT_FALSE(server.waitFor("response.create").is_null());
    const json output = server.waitFor("conversation.item.create");
    EXPECT_THAT(output["item"]["output"].get<std::string>(), HasSubstr("aaaa000000000001"));

    apply({event("response.created"),
           event("response.output_audio_transcript.delta", {{"item_id", "answer"}, {"delta", "Your glucose"}}),
           audioDelta(0.3), event("response.output_audio_transcript.done",
                                  {{"item_id", "answer"}, {"transcript", "Your glucose was 5.4 mmol/L."}}),
           responseDone()});
    // Played to the end (silently in the demo), then the assistant listens again. The answer's
    // 0.3 s may already be over when the events are applied: the states below say it spoke.
    ASSERT_TRUE(waitForState(State::listening));

    EXPECT_THAT(shown(), ElementsAre("user (spoken): What was my glucose?",
                                     "assistant (spoken): Your glucose was 5.4 mmol/L. [search_records]"));
    EXPECT_THAT(notes, ElementsAre(std::pair<std::string, std::string>{"user", "What was my glucose?"},
                                   std::pair<std::string, std::string>{"assistant", "Your glucose was 5.4 mmol/L."}));
    EXPECT_THAT(states, ElementsAre(State::connecting, State::listening, State::hearing, State::thinking,
                                    State::speaking, State::listening));
    EXPECT_EQ(soundFrames.load(), 0u);  // the demo plays nothing audible

    // Saved as shown (the file keeps whole seconds of the dates).
    const auto asSaved = [](std::vector<ChatTranscript::Message> list) {
        for (auto& message : list) message.date = std::chrono::floor<std::chrono::seconds>(message.date);
        return list;
    };
    const ChatStore store(library.library().paths());
    const std::optional<ChatTranscript> saved = store.load(chat.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->messages, asSaved(messages));

    session->stop();
    EXPECT_EQ(session->state(), State::off);
    EXPECT_TRUE(server.waitForEnd());
    EXPECT_EQ(store.load(chat.id)->messages, asSaved(messages));
}

TEST_F(VoiceSessionConcurrency, EndingWhileTheSessionIsStillOpeningMakesNothing) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> opened{0};
    openTools = [this, released, &opened] {
        if (opened++ == 0) released.wait();  // the first conversation's opening takes its time
        return std::make_shared<ChatTools>(library.library());
    };
    // The microphone is set before anything starts: the abandoned conversation's worker may
    // still read the fixture's audio options after its release.
    useMicrophone();
    makeSession();
    session->start(settings());
    EXPECT_EQ(session->state(), State::connecting);
    session->stop();
    EXPECT_EQ(session->state(), State::off);
    release.set_value();
    // A later conversation runs; the abandoned one never connected.
    startReady();
    EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace zelt
