#pragma once

// A voice session as the application model would hold it, against the fake realtime server,
// with real tools on a small library, the null audio device, and a conversation that is saved
// to the library's chats folder. The test's thread is the owner's thread: tasks the session
// posts run while the test waits for something.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatStore.hpp"
#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/voice/VoiceSession.hpp"
#include "tests/core/agent/AgentLibrary.hpp"
#include "tests/support/FakeRealtimeServer.hpp"
#include "tests/support/OwnerLoop.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {

void PrintTo(VoiceState state, std::ostream* out);

}  // namespace zelt

namespace zelt::test {

// Server events: `seconds` of a tone as one audio delta of `item`; a completed response with
// `output`; any event of `type` with `fields`.
nlohmann::json audioDelta(double seconds, const std::string& item = "answer");
nlohmann::json responseDone(std::vector<nlohmann::json> output = {});
nlohmann::json event(const std::string& type, nlohmann::json fields = nlohmann::json::object());

class VoiceFixture : public ::testing::Test {
protected:
    VoiceFixture();
    ~VoiceFixture() override;

    Settings settings(bool pushToTalk = false) const;
    // A microphone that hears `voice` (repeated) at 48 kHz, or silence.
    void useMicrophone(std::vector<float> voice = {});
    // Makes a session with the current hooks.
    void makeSession();
    // Started, connected, configured, the audio running: listening.
    void startReady(bool pushToTalk = false, const std::optional<std::filesystem::path>& demo = std::nullopt);
    // Lets the server send `events` and runs the owner's tasks until the session applied as
    // many events (each advances the conversation once).
    void apply(const std::vector<nlohmann::json>& events);
    bool waitForState(VoiceState state);
    // The conversation as the user would see it: role, text and the tools of the steps.
    std::vector<std::string> shown() const;
    std::string demoFile(double seconds);

    AgentLibrary library;
    FakeRealtimeServer server;
    OwnerLoop loop;
    TempDir files;

    std::vector<ChatTranscript::Message> messages;
    ChatTranscript chat{"New conversation"};
    int revision = 0;
    int saves = 0;
    std::vector<std::pair<std::string, std::string>> notes;
    std::vector<VoiceState> states;
    std::vector<std::optional<std::string>> errors;
    std::function<std::shared_ptr<ChatTools>()> openTools;
    NullAudioBackend::Options audio;
    std::atomic<std::size_t> soundFrames{0};

    std::unique_ptr<VoiceSession> session;
};

}  // namespace zelt::test
