/*
 * Connects a VoiceSession to a fake server, a null audio device and a small library, and records
 * what the session reports in fields the tests read. The session's callbacks capture the fixture
 * and change its messages, counters and lists; tasks it posts go to the loop and run while a test
 * waits. A test sets up the microphone and tools first, then calls startReady, which makes the
 * session if there is none and plays the server's side of the handshake. After that, apply feeds
 * in server events.
 */
#include "tests/core/voice/VoiceFixture.hpp"

#include <fstream>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace zelt {

void PrintTo(VoiceState state, std::ostream* out) {
    // Indexed by the enum's value, so the names must keep the order of VoiceState, and a new state
    // needs its name here.
    static const char* const names[] = {"off", "connecting", "listening", "hearing", "thinking", "speaking"};
    *out << names[static_cast<int>(state)];
}

}  // namespace zelt

namespace zelt::test {

using namespace std::chrono_literals;

nlohmann::json audioDelta(double seconds, const std::string& item) {
    // The tone is 16-bit samples at 24 kHz: 0.3 s makes 7200 samples, or 14400 bytes before
    // Base64.
    return {{"type", "response.output_audio.delta"}, {"item_id", item}, {"delta", base64Encode(pcm16(tone(24000, seconds)))}};
}

nlohmann::json responseDone(std::vector<nlohmann::json> output) {
    return {{"type", "response.done"}, {"response", {{"status", "completed"}, {"output", std::move(output)}}}};
}

nlohmann::json event(const std::string& type, nlohmann::json fields) {
    // Set last, so it replaces a "type" already among the fields.
    fields["type"] = type;
    return fields;
}

VoiceFixture::VoiceFixture() {
    library.add({.id = "aaaa000000000001", .path = "labs.pdf", .title = "Blood test", .date = "2024-03-01",
                 .pages = {makePage(1, "en", "Fasting glucose 5.4 mmol/L")}});
    // The session's hook looks this function up on each call, so a test can replace it even after
    // makeSession.
    openTools = [this] { return std::make_shared<ChatTools>(library.library()); };
    audio = {.input = true, .period = 2ms};
    audio.sink = [this](const float* out, std::size_t frames) {
        // Counts only samples that aren't zero, so silence played leaves the count alone. The
        // counter is atomic because tests read it while audio runs.
        for (std::size_t i = 0; i < frames; ++i) soundFrames += out[i] != 0.0f;
    };
}

// The hooks capture this fixture, so the session has to end while the members they use still
// exist.
VoiceFixture::~VoiceFixture() { session.reset(); }

Settings VoiceFixture::settings(bool pushToTalk) const {
    Settings settings;
    // A blank key would keep the session off.
    settings.openaiAPIKey = "sk-test";
    settings.pushToTalk = pushToTalk;
    return settings;
}

void VoiceFixture::useMicrophone(std::vector<float> voice) {
    audio.input = true;
    // Without a voice the input is on, but the source is left as it was.
    if (voice.empty()) return;
    auto samples = std::make_shared<std::vector<float>>(std::move(voice));
    // Shared by copies of the source, so reading goes on where the last buffer ended. With 48000
    // samples and position 47900, a buffer of 480 takes the last 100 and then 380 from the start.
    auto position = std::make_shared<std::size_t>(0);
    audio.source = [samples, position](float* in, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) in[i] = (*samples)[(*position + i) % samples->size()];
        *position += frames;
    };
}

void VoiceFixture::makeSession() {
    VoiceSession::Host host{
        .post = [this](std::function<void()> task) { loop.post(std::move(task)); },
        .messages = [this]() -> const VoiceSession::Host::Messages& { return messages; },
        .editMessages = [this](const std::function<void(VoiceSession::Host::Messages&)>& change) { change(messages); },
        .conversationChanged = [this] { ++revision; },
        .save =
            [this] {
                // Counts each request to save, including those that write nothing below.
                ++saves;
                // As the model saves: the messages with text, when a user message is among them.
                std::vector<ChatTranscript::Message> kept;
                for (const auto& message : messages) {
                    if (!message.text.empty()) kept.push_back(message);
                }
                // Tested after the empty texts are dropped: a user turn still without words beside
                // an answer saves nothing.
                if (std::none_of(kept.begin(), kept.end(), [](const auto& m) { return m.role == "user"; })) return;
                chat.messages = kept;
                ChatStore(library.library().paths()).save(chat);
            },
        .note = [this](const std::string& role, const std::string& text) { notes.emplace_back(role, text); },
        .cancelTypedAnswer = {},
        .openTools = [this] { return openTools(); },
        .audioBackend = [this] { return std::make_unique<NullAudioBackend>(audio); },
    };
    VoiceSession::Observer observer{
        .stateChanged = [this](VoiceState state) { states.push_back(state); },
        .errorChanged = [this](const std::optional<std::string>& error) { errors.push_back(error); },
    };
    VoiceSession::Options options{
        .client = {.baseURL = server.baseURL(), .timeout = 5000ms},
        .engine = {.demoLead = 0ms, .demoInterval = 20ms},
    };
    session = std::make_unique<VoiceSession>(std::move(host), std::move(observer), std::move(options));
}

void VoiceFixture::startReady(bool pushToTalk, const std::optional<std::filesystem::path>& demo) {
    if (!session) makeSession();
    // Taken before the start, so that on a second conversation an earlier connection isn't
    // mistaken for the new one: from 1 it waits for 2.
    const int connections = server.connections();
    session->start(settings(pushToTalk), demo);
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_EQ(session->state(), VoiceState::connecting);
    ASSERT_TRUE(loop.runUntil([&] { return server.connections() > connections; }));
    // Counted before session.created goes out, so the wait below is for the update that follows
    // it.
    const std::size_t updates = server.receivedOfType("session.update").size();
    server.send({{"type", "session.created"}});
    ASSERT_FALSE(server.waitFor("session.update", updates + 1).is_null());
    server.send({{"type", "session.updated"}});
    ASSERT_TRUE(waitForState(VoiceState::listening));
}

void VoiceFixture::apply(const std::vector<nlohmann::json>& events) {
    // Each event is expected to raise the revision by one: from 3, four events wait for 7. The
    // comparison is "at least" because other changes, such as a tool's step, raise it too.
    const int before = revision;
    for (const nlohmann::json& event : events) server.send(event);
    ASSERT_TRUE(loop.runUntil([&] { return revision >= before + static_cast<int>(events.size()); }))
        << "applied " << revision - before << " of " << events.size();
}

bool VoiceFixture::waitForState(VoiceState state) {
    return loop.runUntil([&] { return session->state() == state; });
}

std::vector<std::string> VoiceFixture::shown() const {
    std::vector<std::string> lines;
    for (const auto& message : messages) {
        // A spoken answer with one step reads "assistant (spoken): Sure [search_records]".
        std::string line = message.role + (message.spoken ? " (spoken): " : ": ") + message.text;
        for (const ChatStep& step : message.steps) line += " [" + step.tool + "]";
        lines.push_back(line);
    }
    return lines;
}

std::string VoiceFixture::demoFile(double seconds) {
    const auto path = files / "demo.wav";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. It lives in the fixture's temporary folder.
    std::ofstream(path, std::ios::binary) << voiceWaveFile(pcm16(syntheticSpeech(24000, seconds)));
    return path.string();
}

}  // namespace zelt::test
