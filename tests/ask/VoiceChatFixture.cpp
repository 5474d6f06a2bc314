/*
 * Sets up a spoken conversation that needs neither a real service nor sound hardware. The
 * constructor points a ChatModel at local fakes and a null audio backend, then starts the app
 * around it. Tests start the voice, call answerOpening to reach listening, pass server events to
 * apply and read the result with shown; the free functions build those events.
 */
#include "tests/ask/VoiceChatFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "ZeltCore/util/Base64.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace zeltara::test {

using namespace std::chrono_literals;

// An empty path means there is no sample. The constructor copies the result unchecked, so a test
// that wants the sample has to ask here first.
std::filesystem::path sampleLibrary() {
#ifdef ZELT_SAMPLE_LIBRARY
    const std::filesystem::path sample = ZELT_SAMPLE_LIBRARY;
    if (std::filesystem::is_directory(sample / "Zelt" / "Data")) return sample;
#endif
    return {};
}

nlohmann::json voiceEvent(const std::string& type, nlohmann::json fields) {
    // Set last, so it replaces any "type" among the fields; null fields become an object here.
    fields["type"] = type;
    return fields;
}

nlohmann::json voiceAudio(double seconds, const std::string& item) {
    return voiceEvent("response.output_audio.delta",
                      {{"item_id", item}, {"delta", zelt::base64Encode(zelt::test::pcm16(zelt::test::tone(24000, seconds)))}});
}

nlohmann::json voiceResponseDone(std::vector<nlohmann::json> output) {
    return voiceEvent("response.done", {{"response", {{"status", "completed"}, {"output", std::move(output)}}}});
}

namespace {

// Runs while the constructor's member list is being initialised, so the files member must be
// declared before harness. The wave file is complete before its path is passed on, because the
// temporary stream closes at the end of its statement.
Arguments withDemo(VoiceChatFixture::Setup& setup, const std::filesystem::path& folder) {
    Arguments arguments = setup.arguments;
    if (setup.demoSeconds > 0) {
        const auto path = folder / "demo.wav";
        std::ofstream(path, std::ios::binary)
            << zelt::test::voiceWaveFile(zelt::test::pcm16(zelt::test::syntheticSpeech(24000, setup.demoSeconds)));
        arguments["voiceDemo"] = path.string();
    }
    return arguments;
}

}  // namespace

VoiceChatFixture::VoiceChatFixture(Setup setup) : harness(withDemo(setup, files.path())) {
    // The copy has to be in place before startAndSettle opens the library.
    if (setup.sampleLibrary) {
        std::filesystem::copy(sampleLibrary(), harness.root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    ChatModel::Options options;
    options.client.baseURL = model.baseURL();
    options.voice.client = {.baseURL = realtime.baseURL(), .timeout = 5000ms};
    options.voice.engine = {.demoLead = 0ms, .demoInterval = 20ms};
    options.audioBackend = [this, microphone = setup.microphone] {
        zelt::NullAudioBackend::Options audio{.input = microphone, .period = 2ms};
        audio.sink = [this](const float* out, std::size_t frames) {
            // Counts samples that are not silent, so a test can tell whether anything was heard.
            // The sink writes into the fixture, which must outlive the backend.
            for (std::size_t i = 0; i < frames; ++i) soundFrames += out[i] != 0.0f;
        };
        return std::make_unique<zelt::NullAudioBackend>(audio);
    };
    chat = std::make_shared<ChatModel>(std::move(options));
    // The conversation, timings and settings are all handed over before startAndSettle, so the app
    // starts with them.
    harness.env.conversation = chat;
    harness.env.timings.voiceDemo = 10ms;
    if (setup.withKey) harness.settings.openaiAPIKey = "sk-voice";
    harness.settings.pushToTalk = setup.pushToTalk;
    harness.startAndSettle();
}

VoiceChatFixture::~VoiceChatFixture() {
    // Voice and pending file work end while the fakes and the harness still exist, as members are
    // destroyed only after this body.
    chat->stopVoice();
    waitUntil([this] { return chat->filesIdle(); });
}

void VoiceChatFixture::answerOpening() {
    ASSERT_TRUE(waitUntil([&] { return realtime.connections() > 0 && !realtime.target().empty(); }));
    // Counted before the greeting, so a second opening in one test waits for its own update and
    // not for an earlier one.
    const std::size_t updates = realtime.receivedOfType("session.update").size();
    realtime.send({{"type", "session.created"}});
    // The session asks to be configured; the fake answers that it is.
    ASSERT_TRUE(waitUntil([&] { return realtime.receivedOfType("session.update").size() > updates; }));
    realtime.send({{"type", "session.updated"}});
    ASSERT_TRUE(waitUntil([&] { return chat->voiceState() == zelt::VoiceState::listening; }));
}

void VoiceChatFixture::apply(const std::vector<nlohmann::json>& events) {
    const std::int64_t before = chat->chatRevision();
    for (const nlohmann::json& event : events) realtime.send(event);
    // Relies on events raising the revision: three events sent at revision 5 wait for 8. One that
    // leaves it unchanged can make this time out.
    ASSERT_TRUE(waitUntil([&] { return chat->chatRevision() >= before + static_cast<std::int64_t>(events.size()); }))
        << "applied " << chat->chatRevision() - before << " of " << events.size();
}

std::vector<std::string> VoiceChatFixture::shown() const {
    std::vector<std::string> lines;
    for (const auto& message : chat->chatMessages()) {
        // Gives lines such as "assistant (spoken): Hello [tool]", with one bracket for each step.
        std::string line = message.role + (message.spoken ? " (spoken): " : ": ") + message.text;
        for (const auto& step : message.steps) line += " [" + step.tool + "]";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zeltara::test
