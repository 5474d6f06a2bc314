#include "ZeltCore/audio/PortAudioBackend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "ZeltCore/audio/VoiceEngine.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/SyntheticSpeech.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& test) {
    const auto deadline = std::chrono::steady_clock::now() + test::patience;
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Whether the machine has a sound card of its own (then "no device" cannot be set up here).
bool hasSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return std::getline(cards, first) && first.find("no soundcards") == std::string::npos && !first.empty();
}

// ALSA's "file" device stands in for a sound card: the microphone reads a file, the speaker
// writes one. It runs unpaced, as fast as it is read, which is enough to take the whole
// PortAudio path: devices found, one full-duplex stream, the callback capturing and playing.
TEST(PortAudioBackend, RunsAFullDuplexStreamOnAnAlsaFileDevice) {
    test::TempDir home;
    {
        std::ofstream in(home / "microphone.raw", std::ios::binary);
        const std::vector<float> voice = test::syntheticSpeech(48000, 2.0);
        in.write(reinterpret_cast<const char*>(voice.data()), static_cast<std::streamsize>(voice.size() * sizeof(float)));
        std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                                          << (home / "speaker.raw").string() << "\"\n  infile \""
                                          << (home / "microphone.raw").string() << "\"\n  format \"raw\"\n}\n";
    }
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());

    std::unique_ptr<AudioBackend> backend = PortAudioBackend::openDefault();
    ASSERT_NE(dynamic_cast<PortAudioBackend*>(backend.get()), nullptr) << "PortAudio found no device";
    EXPECT_TRUE(backend->hasInput());

    std::atomic<int> chunks{0};
    std::atomic<int> idles{0};
    VoiceEngine engine(std::move(backend),
                       {.onInput = [&](std::string_view pcm) { chunks += pcm.size() == 960 ? 1 : 0; },
                        .onPlaybackIdle = [&](std::uint64_t) { ++idles; }});
    engine.start(std::nullopt, false);
    EXPECT_EQ(engine.format().sampleRate, 48000);
    EXPECT_EQ(engine.format().framesPerBuffer, 480u);
    EXPECT_TRUE(engine.format().input);
    EXPECT_TRUE(engine.format().output);
    ASSERT_TRUE(eventually([&] { return chunks.load() >= 5; }));

    engine.play(test::pcm16(test::syntheticSpeech(24000, 0.2)));
    ASSERT_TRUE(eventually([&] { return idles.load() == 1; }));
    engine.stop();
    EXPECT_GT(std::filesystem::file_size(home / "speaker.raw"), 0u);
}

TEST(PortAudioBackend, WithoutAnyDeviceTheNullBackendIsChosen) {
    if (hasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    test::TempDir home;  // no .asoundrc: nothing but the missing cards
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());
    std::unique_ptr<AudioBackend> backend = PortAudioBackend::openDefault();
    ASSERT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
    EXPECT_FALSE(backend->hasInput());
}

}  // namespace
}  // namespace zelt
