#pragma once

// The Ask screen's conversation with its voice session against the fake realtime server, on
// the null sound device, in a model on a temporary Medical folder (the sample library's copy
// when asked and the build has one). The test's thread is the main thread: what the session
// posts runs while the test waits.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/FakeRealtimeServer.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// The sample library this build made, or an empty path.
std::filesystem::path sampleLibrary();

// A server event of `type` with `fields`; `seconds` of a tone as one audio delta of `item`; a
// completed response with `output`.
nlohmann::json voiceEvent(const std::string& type, nlohmann::json fields = nlohmann::json::object());
nlohmann::json voiceAudio(double seconds, const std::string& item);
nlohmann::json voiceResponseDone(std::vector<nlohmann::json> output = {});

struct VoiceChatFixture {
    struct Setup {
        Arguments arguments;
        bool sampleLibrary = false;
        bool withKey = true;
        // Whether the null device has a microphone.
        bool microphone = true;
        bool pushToTalk = false;
        // Seconds of speech streamed as the "-voiceDemo" file, which starts the conversation
        // once the library is open; none without.
        double demoSeconds = 0;
    };

    zelt::test::FakeModelServer model;
    zelt::test::FakeRealtimeServer realtime;
    zelt::test::TempDir files;
    Harness harness;
    std::shared_ptr<ChatModel> chat;
    std::atomic<std::size_t> soundFrames{0};

    explicit VoiceChatFixture(Setup setup);
    ~VoiceChatFixture();

    AppModel& app() { return *harness.model; }
    // Answers the opening of the session that started (by the test or the launch argument)
    // and waits until it listens.
    void answerOpening();
    // Sends `events` and waits until the conversation applied as many (each advances it).
    void apply(const std::vector<nlohmann::json>& events);
    // The conversation as the user sees it: role, spoken or typed, text and tools.
    std::vector<std::string> shown() const;
};

}  // namespace zeltara::test
