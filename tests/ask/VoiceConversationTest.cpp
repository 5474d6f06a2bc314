#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/audio/AudioError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/voice/VoiceSession.hpp"
#include "tests/ask/VoiceChatFixture.hpp"

namespace zeltara::test {
namespace {

using json = nlohmann::json;
using State = zelt::VoiceState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The voice demo's launch argument on the sample library: the demo file is spoken into the
// session, the assistant searches the records and answers aloud; the turn is two spoken
// messages, the answer with its tool step, and the conversation is saved in the library.
TEST(VoiceConversation, ASpokenTurnOnTheSampleLibraryIsAnsweredWithItsRecordsAndSaved) {
    if (sampleLibrary().empty()) GTEST_SKIP() << "this build made no sample library";
    VoiceChatFixture f({.sampleLibrary = true, .demoSeconds = 0.5});
    f.answerOpening();
    EXPECT_TRUE(f.chat->voiceLive());
    // The demo streams its speech, and the conversation runs without push-to-talk.
    ASSERT_TRUE(f.realtime.waitFor("input_audio_buffer.append").is_object());
    EXPECT_FALSE(f.chat->voicePushToTalk());

    const std::int64_t beforeTurn = f.chat->chatRevision();
    f.apply({voiceEvent("input_audio_buffer.speech_started"), voiceEvent("input_audio_buffer.speech_stopped"),
             voiceEvent("input_audio_buffer.committed", {{"item_id", "user1"}}),
             voiceEvent("conversation.item.input_audio_transcription.completed",
                        {{"item_id", "user1"}, {"transcript", "How is my cholesterol?"}}),
             voiceEvent("response.created"),
             voiceResponseDone({{{"type", "function_call"}, {"name", "search_records"},
                                 {"arguments", R"({"query": "cholesterol"})"}, {"call_id", "call_1"}}})});
    // The client searched the sample library and handed the result back.
    const json output = f.realtime.waitFor("conversation.item.create");
    ASSERT_TRUE(output.is_object());
    EXPECT_THAT(output["item"]["output"].get<std::string>(), HasSubstr("Lipid and glucose control"));
    ASSERT_TRUE(waitUntil([&] { return f.chat->voiceState() == State::thinking; }));
    // The search's step is one more event, reported before its output went out: it is applied
    // before the answer's events are counted, or it would count as one of them.
    ASSERT_TRUE(waitUntil([&] { return f.chat->chatRevision() >= beforeTurn + 7; }));

    f.apply({voiceEvent("response.created"), voiceAudio(0.2, "answer"),
             voiceEvent("response.output_audio_transcript.done",
                        {{"item_id", "answer"}, {"transcript", "Your LDL fell to 2.9 mmol/L in 2025."}}),
             voiceResponseDone()});
    ASSERT_TRUE(waitUntil([&] { return f.chat->voiceState() == State::listening; }));
    EXPECT_EQ(f.soundFrames.load(), 0u);  // the demo plays nothing audible

    EXPECT_THAT(f.shown(), ElementsAre("user (spoken): How is my cholesterol?",
                                       "assistant (spoken): Your LDL fell to 2.9 mmol/L in 2025. [search_records]"));
    ASSERT_TRUE(waitUntil([&] { return f.chat->filesIdle(); }));
    const zelt::ChatStore store(zelt::LibraryPaths(f.harness.root));
    auto saved = store.load(f.chat->chat().id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->messages.size(), 2u);
    EXPECT_EQ(saved->title, "How is my cholesterol?");
    EXPECT_TRUE(saved->messages[1].spoken);
    ASSERT_EQ(saved->messages[1].steps.size(), 1u);
    EXPECT_EQ(saved->messages[1].steps[0].tool, "search_records");

    // Ending keeps the conversation and closes the connection.
    f.chat->stopVoice();
    EXPECT_EQ(f.chat->voiceState(), State::off);
    EXPECT_TRUE(f.realtime.waitForEnd());
    EXPECT_EQ(f.chat->chatMessages().size(), 2u);
}

TEST(VoiceConversation, ATypedQuestionDuringTheConversationGoesIntoIt) {
    VoiceChatFixture f({});
    f.chat->startVoice();
    EXPECT_EQ(f.chat->voiceState(), State::connecting);
    f.answerOpening();

    f.chat->sendChat("And my blood pressure?");
    EXPECT_FALSE(f.chat->chatBusy());
    EXPECT_THAT(f.shown(), ElementsAre("user: And my blood pressure?"));
    const json sent = f.realtime.waitFor("conversation.item.create");
    ASSERT_TRUE(sent.is_object());
    EXPECT_EQ(sent["item"]["content"][0]["text"], "And my blood pressure?");
    EXPECT_FALSE(f.realtime.waitFor("response.create").is_null());
    // The typed-chat server was never asked.
    EXPECT_EQ(f.model.requestCount(), 0u);
}

TEST(VoiceConversation, LeavingTheConversationEndsTheVoiceAndMutingIsKept) {
    VoiceChatFixture f({});
    f.chat->setVoiceMuted(true);
    f.chat->startVoice();
    f.answerOpening();
    EXPECT_TRUE(f.chat->voiceMuted());
    f.apply({voiceEvent("input_audio_buffer.committed", {{"item_id", "u"}})});
    ASSERT_EQ(f.chat->chatMessages().size(), 1u);  // the turn's placeholder

    f.chat->newChat();
    EXPECT_EQ(f.chat->voiceState(), State::off);
    EXPECT_FALSE(f.chat->voiceLive());
    EXPECT_TRUE(f.realtime.waitForEnd());
    EXPECT_TRUE(f.chat->chatMessages().empty());
    EXPECT_TRUE(f.chat->voiceMuted());
    EXPECT_EQ(f.chat->voiceInLevel(), 0.0f);
}

TEST(VoiceConversation, ProblemsBecomeTheErrorTextAndDismissingClearsIt) {
    {
        VoiceChatFixture f({.withKey = false});
        f.chat->startVoice();
        EXPECT_EQ(f.chat->voiceState(), State::off);
        EXPECT_EQ(f.chat->voiceError(), zelt::VoiceSession::missingKey);
        f.chat->dismissVoiceError();
        EXPECT_EQ(f.chat->voiceError(), std::nullopt);
    }
    {
        // No microphone: the session opens, the audio cannot start, the conversation ends.
        VoiceChatFixture f({.microphone = false});
        f.chat->startVoice();
        ASSERT_TRUE(waitUntil([&] { return f.realtime.connections() > 0; }));
        f.realtime.send({{"type", "session.created"}});
        ASSERT_TRUE(waitUntil([&] { return !f.realtime.receivedOfType("session.update").empty(); }));
        f.realtime.send({{"type", "session.updated"}});
        ASSERT_TRUE(waitUntil([&] { return f.chat->voiceError().has_value(); }));
        EXPECT_EQ(*f.chat->voiceError(), std::string(zelt::VoiceSession::audioFailed) + zelt::AudioError::noMicrophone);
        ASSERT_TRUE(waitUntil([&] { return f.chat->voiceState() == State::off; }));
    }
}

}  // namespace
}  // namespace zeltara::test
