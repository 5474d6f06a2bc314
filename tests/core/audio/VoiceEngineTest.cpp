#include "ZeltCore/audio/VoiceEngine.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "ZeltCore/audio/AudioError.hpp"
#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/SyntheticSpeech.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using namespace std::chrono_literals;

// What an engine reported, from any of its threads.
class EngineLog final {
public:
    VoiceEngine::Handlers handlers() {
        return {
            .onInput = [this](std::string_view pcm) { record([&] { inputs_.emplace_back(pcm); }); },
            .onLevels = [this](float in, float out) { record([&] { levels_.emplace_back(in, out); }); },
            .onPlaybackIdle = [this](std::uint64_t flushes) { record([&] { idles_.push_back(flushes); }); },
        };
    }
    // Waits until `test` holds for the log.
    bool waitFor(const std::function<bool()>& test) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, test::patience, test);
    }
    template <class Read>
    auto read(Read&& reader) {
        std::lock_guard lock(mutex_);
        return reader();
    }
    std::vector<std::string> inputs() { return read([&] { return inputs_; }); }
    std::vector<std::pair<float, float>> levels() { return read([&] { return levels_; }); }
    std::vector<std::uint64_t> idles() { return read([&] { return idles_; }); }

    std::vector<std::string> inputs_;
    std::vector<std::pair<float, float>> levels_;
    std::vector<std::uint64_t> idles_;

private:
    template <class Change>
    void record(Change&& change) {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A steady tone as wire bytes: sound in every buffer.
std::string tone(double seconds) { return test::pcm16(test::tone(24000, seconds)); }

std::unique_ptr<NullAudioBackend> microphone(std::function<void(float*, std::size_t)> source = {},
                                            std::function<void(const float*, std::size_t)> sink = {}) {
    return std::make_unique<NullAudioBackend>(
        NullAudioBackend::Options{.input = true, .source = std::move(source), .sink = std::move(sink)});
}

TEST(VoiceEngine, CountsQueuedBuffersAndReportsTheEndOfPlaybackOnce) {
    EngineLog log;
    std::atomic<std::size_t> soundFrames{0};
    VoiceEngine engine(microphone({},
                                  [&](const float* out, std::size_t frames) {
                                      for (std::size_t i = 0; i < frames; ++i) soundFrames += out[i] != 0.0f;
                                  }),
                       log.handlers());
    const std::string beep = tone(0.1);  // 4800 bytes

    engine.play(beep);  // before start: nothing
    EXPECT_EQ(engine.pendingBuffers(), 0);
    engine.start(std::nullopt, false);
    engine.play("");
    engine.play("\x05");
    EXPECT_EQ(engine.pendingBuffers(), 0);

    // 4801 bytes are 2400 frames; three buffers of 100 ms each, back to back.
    engine.play(beep + "\x7f");
    engine.play(beep);
    engine.play(beep);
    EXPECT_EQ(engine.pendingBuffers(), 3);
    ASSERT_TRUE(log.waitFor([&] { return !log.idles_.empty(); }));
    EXPECT_EQ(engine.pendingBuffers(), 0);
    // Well after the last buffer: still the one report.
    ASSERT_TRUE(log.waitFor([&] { return log.levels_.size() >= 30; }));
    EXPECT_EQ(log.idles(), std::vector<std::uint64_t>{0});
    // 7200 frames at 24 kHz become about 14 400 at 48 kHz (the resampler's edges aside).
    EXPECT_NEAR(static_cast<double>(soundFrames.load()), 14400.0, 200.0);

    engine.stop();
    engine.play(beep);  // after stop: nothing
    EXPECT_EQ(engine.pendingBuffers(), 0);
}

// A sender slower than the microphone (a busy machine) still tops up a long answer and reports
// its end: the capture it forwards on one turn is what it found waiting.
TEST(VoiceEngine, PlaybackEndsWhileCaptureOutrunsTheSender) {
    EngineLog log;
    VoiceEngine::Handlers handlers = log.handlers();
    // The device captures a 20 ms chunk every 4 ms; sending one takes 10 ms.
    handlers.onInput = [](std::string_view) { std::this_thread::sleep_for(10ms); };
    VoiceEngine engine(std::make_unique<NullAudioBackend>(NullAudioBackend::Options{.input = true, .period = 2ms}),
                       std::move(handlers));
    engine.start(std::nullopt, false);
    engine.play(tone(3.0));  // more than the ring holds: the sender tops it up
    ASSERT_TRUE(log.waitFor([&] { return !log.idles_.empty(); }));
    EXPECT_EQ(engine.pendingBuffers(), 0);
}

TEST(VoiceEngine, FlushSilencesAtOnceAndItsBuffersReportNothing) {
    EngineLog log;
    std::atomic<std::size_t> buffers{0};
    std::atomic<std::size_t> lastSound{0};
    VoiceEngine engine(microphone({},
                                  [&](const float* out, std::size_t frames) {
                                      const std::size_t index = ++buffers;
                                      for (std::size_t i = 0; i < frames; ++i) {
                                          if (out[i] != 0.0f) lastSound = index;
                                      }
                                  }),
                       log.handlers());
    engine.start(std::nullopt, false);
    engine.play(tone(3.0));  // more than the ring holds
    ASSERT_TRUE(log.waitFor([&] { return lastSound.load() > 5; }));

    // Counted once the flush is in: the audio thread may render any number of buffers while
    // this thread waits to run, before or after the count.
    engine.flushPlayback();
    const std::size_t flushedAt = buffers.load();
    EXPECT_EQ(engine.pendingBuffers(), 0);
    EXPECT_EQ(engine.flushCount(), 1u);
    ASSERT_TRUE(log.waitFor([&] { return buffers.load() > flushedAt + 10; }));
    // A buffer rendered before the flush may be counted after it and still sound; the ones
    // after it are silent.
    EXPECT_LE(lastSound.load(), flushedAt + 2);

    // The player is ready for the next answer without another start; only its end is reported.
    engine.play(tone(0.05));
    ASSERT_TRUE(log.waitFor([&] { return !log.idles_.empty(); }));
    ASSERT_TRUE(log.waitFor([&] { return lastSound.load() > flushedAt + 2; }));
    ASSERT_TRUE(log.waitFor([&] { return log.levels_.size() >= 40; }));
    EXPECT_EQ(log.idles(), std::vector<std::uint64_t>{1});
}

TEST(VoiceEngine, MuteAndTheClosedGateHoldTheMicrophoneBack) {
    EngineLog log;
    const std::vector<float> voice = test::syntheticSpeech(48000, 2.0);
    std::size_t position = 0;
    VoiceEngine engine(microphone([&](float* in, std::size_t frames) {
                           for (std::size_t i = 0; i < frames; ++i) in[i] = voice[(position + i) % voice.size()];
                           position += frames;
                       }),
                       log.handlers());
    engine.start(std::nullopt, false);
    ASSERT_TRUE(log.waitFor([&] { return log.inputs_.size() >= 10; }));
    for (const std::string& chunk : log.inputs()) ASSERT_EQ(chunk.size(), 960u);  // 20 ms at 24 kHz
    const auto heard = [&](std::size_t from) {
        return log.read([&] {
            return std::any_of(log.levels_.begin() + static_cast<std::ptrdiff_t>(from), log.levels_.end(),
                               [](const auto& level) { return level.first > 0.01f; });
        });
    };
    EXPECT_TRUE(heard(0));

    // Muted: the input level reads 0 and nothing is sent.
    engine.setMuted(true);
    ASSERT_TRUE(log.waitFor([&] { return !log.levels_.empty() && log.levels_.back().first == 0.0f; }));
    std::size_t sent = log.inputs().size();
    std::size_t from = log.levels().size();
    ASSERT_TRUE(log.waitFor([&] { return log.levels_.size() >= from + 25; }));
    EXPECT_EQ(log.inputs().size(), sent);
    EXPECT_FALSE(heard(from));

    // Gate closed, not muted: the level moves, still nothing is sent.
    engine.setGateOpen(false);
    engine.setMuted(false);
    from = log.levels().size();
    ASSERT_TRUE(log.waitFor([&] { return log.levels_.size() >= from + 50; }));
    EXPECT_EQ(log.inputs().size(), sent);
    EXPECT_TRUE(heard(from));

    engine.setGateOpen(true);
    ASSERT_TRUE(log.waitFor([&] { return log.inputs_.size() > sent; }));
}

TEST(VoiceEngine, DemoStreamsTheFileThenSilenceWhateverMuteAndGateSay) {
    test::TempDir dir;
    const std::string pcm = tone(0.21);  // 10 080 bytes
    std::ofstream(dir / "demo.wav", std::ios::binary) << test::voiceWaveFile(pcm);

    EngineLog log;
    VoiceEngine engine(std::make_unique<NullAudioBackend>(), log.handlers(), {.demoLead = 0ms, .demoInterval = 2ms});
    engine.setMuted(true);
    engine.setGateOpen(false);
    engine.start(dir / "demo.wav", true);
    ASSERT_TRUE(log.waitFor([&] { return log.inputs_.size() >= 6; }));
    engine.stop();

    const std::vector<std::string> inputs = log.inputs();
    EXPECT_EQ(inputs[0], pcm.substr(0, 4800));
    EXPECT_EQ(inputs[1], pcm.substr(4800, 4800));
    EXPECT_EQ(inputs[2], pcm.substr(9600));
    for (std::size_t i = 3; i < inputs.size(); ++i) EXPECT_EQ(inputs[i], std::string(4800, '\0'));
    const auto levels = log.levels();
    EXPECT_GT(levels[0].first, 0.0f);
    EXPECT_EQ(levels[4].first, 0.0f);
    // The stop's (0, 0) comes last, once; a second stop reports nothing.
    EXPECT_EQ(levels.back(), std::make_pair(0.0f, 0.0f));
    engine.stop();
    EXPECT_EQ(log.levels().size(), levels.size());
}

TEST(VoiceEngine, AFailedStartLeavesTheEngineStopped) {
    test::TempDir dir;
    std::ofstream(dir / "stereo.wav", std::ios::binary) << "RIFF" << std::string(4, '\0') << "WAVEfmt " << std::string(1, '\x10')
                                                        << std::string(3, '\0') << std::string(16, '\x02');
    struct Case {
        std::optional<std::filesystem::path> file;
        const char* error;
    };
    for (const Case& c : {Case{std::nullopt, "No microphone is available."},
                          Case{dir / "stereo.wav", "The demo file's audio is not 16-bit mono PCM at 24 kHz."},
                          Case{dir / "missing.wav", "The demo file could not be read."}}) {
        EngineLog log;
        VoiceEngine engine(std::make_unique<NullAudioBackend>(), log.handlers());
        try {
            engine.start(c.file, false);
            ADD_FAILURE() << "started";
        } catch (const AudioError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_FALSE(engine.running());
        engine.play("\x01\x02");
        EXPECT_EQ(engine.pendingBuffers(), 0);
        engine.stop();
        EXPECT_TRUE(log.levels().empty());
    }
}

// The owner plays, flushes and flips the flags while the audio thread renders and captures and
// the sender thread reports: nothing is lost or reported twice, and the end of the last buffer
// is reported with the flush count it belongs to.
TEST(VoiceEngineConcurrency, TheOwnerPlaysAndFlushesWhileTheStreamRuns) {
    EngineLog log;
    const std::vector<float> voice = test::tone(48000, 0.5);
    std::size_t position = 0;
    VoiceEngine engine(std::make_unique<NullAudioBackend>(NullAudioBackend::Options{
                           .input = true,
                           .source =
                               [&](float* in, std::size_t frames) {
                                   for (std::size_t i = 0; i < frames; ++i) in[i] = voice[(position + i) % voice.size()];
                                   position += frames;
                               },
                           .period = std::chrono::microseconds(500)}),
                       log.handlers());
    engine.start(std::nullopt, false);
    const std::string beep = tone(0.02);
    for (int i = 0; i < 300; ++i) {
        engine.play(beep);
        if (i % 7 == 0) engine.flushPlayback();
        engine.setMuted(i % 5 == 0);
        engine.setGateOpen(i % 3 != 0);
        EXPECT_GE(engine.pendingBuffers(), 0);
    }
    engine.setMuted(false);
    engine.setGateOpen(true);
    const std::uint64_t flushes = engine.flushCount();
    EXPECT_EQ(flushes, 43u);
    // A buffer played out between two of the loop's last plays already reports this flush count:
    // the report that counts is the one after the last buffer, when nothing is pending.
    ASSERT_TRUE(log.waitFor(
        [&] { return engine.pendingBuffers() == 0 && !log.idles_.empty() && log.idles_.back() == flushes; }));
    ASSERT_TRUE(log.waitFor([&] { return !log.inputs_.empty(); }));
    engine.stop();
    for (const std::uint64_t reported : log.idles()) EXPECT_LE(reported, flushes);
}

}  // namespace
}  // namespace zelt
