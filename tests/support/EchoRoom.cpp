/*
 * Runs the loop from speaker to microphone offline, one device buffer at a time. Each pass renders
 * a buffer, builds the microphone signal from everything played so far through the fixed room
 * taps, adds the user's voice, and hands the rendered samples and then the microphone buffer to
 * the capture path. What capture sends collects in a ring that is read once the loop has ended,
 * and the levels are taken over the closing seconds.
 */
#include "tests/support/EchoRoom.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "ZeltCore/audio/PlaybackRenderer.hpp"
#include "ZeltCore/audio/SpscRing.hpp"
#include "tests/support/SyntheticSpeech.hpp"

namespace zelt::test {

namespace {

struct Tap {
    double seconds;
    double gain;
};

// 25 ms from the speaker's buffer to the microphone's (both devices' buffers and the air),
// the direct sound, then reflections over the next 60 ms.
constexpr std::array<Tap, 8> room{{{0.025, 0.5},
                                   {0.0262, -0.18},
                                   {0.0291, 0.12},
                                   {0.0335, -0.09},
                                   {0.0408, 0.07},
                                   {0.0513, -0.05},
                                   {0.0647, 0.035},
                                   {0.0832, -0.02}}};

double rmsOf(const std::vector<double>& samples, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i) sum += samples[i] * samples[i];
    return samples.size() > from ? std::sqrt(sum / static_cast<double>(samples.size() - from)) : 0;
}

}  // namespace

double EchoRoomResult::erle() const { return 20 * std::log10(microphoneRms / std::max(sentRms, 1e-12)); }

EchoRoomResult runEchoRoom(const EchoRoomSetup& setup) {
    const double rate = setup.deviceRate;
    const std::size_t frames = setup.framesPerBuffer;
    // Cut down to whole buffers: 8 s at 48000 Hz in buffers of 480 gives 800 buffers, 384000
    // samples.
    const auto total = static_cast<std::size_t>(setup.seconds * rate / static_cast<double>(frames)) * frames;

    PlaybackRenderer playback(rate, frames, 1 << 20);
    CaptureProcessor capture(rate, frames, setup.capture);
    SpscRing<std::int16_t> sent(1 << 20);
    if (setup.assistant) {
        const std::vector<std::int16_t> voice = samples16(pcm16(syntheticSpeech(24000, setup.seconds, 7)));
        playback.queue().write(voice.data(), voice.size());
    }
    const std::vector<float> user = setup.user ? syntheticSpeech(rate, setup.seconds, 11) : std::vector<float>();

    std::vector<double> played(total, 0.0);
    std::vector<double> microphone(total, 0.0);
    std::vector<double> userAlone(total, 0.0);
    std::vector<float> out(frames);
    std::vector<float> in(frames);
    for (std::size_t start = 0; start + frames <= total; start += frames) {
        const std::span<const std::int16_t> heard = playback.render(out.data(), frames, false);
        // Stored before the echo is summed, since a buffer longer than the shortest delay (1200
        // samples at 48000 Hz) reads samples of its own pass.
        for (std::size_t i = 0; i < frames; ++i) played[start + i] = out[i];
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t n = start + i;
            double echo = 0;
            for (const Tap& tap : room) {
                const auto delay = static_cast<std::size_t>(tap.seconds * rate);
                if (n >= delay) echo += tap.gain * played[n - delay];
            }
            userAlone[n] = setup.user ? 0.5 * user[n] : 0.0;
            microphone[n] = echo + userAlone[n];
            in[i] = static_cast<float>(microphone[n]);
        }
        capture.reference(heard.data(), heard.size());
        capture.process(in.data(), frames, sent);
    }

    std::vector<std::int16_t> sentSamples(sent.readable());
    sent.read(sentSamples.data(), sentSamples.size());
    std::vector<double> sentValues(sentSamples.begin(), sentSamples.end());
    for (double& value : sentValues) value /= 32768.0;

    // Index where the measured tail starts, at the signal's own rate: 384000 microphone samples
    // less 3 s at 48000 Hz start at 240000. A signal shorter than the tail is measured whole.
    const auto measuredFrom = [&](std::size_t size, double perSecond) {
        const auto measured = static_cast<std::size_t>(setup.measuredSeconds * perSecond);
        return size > measured ? size - measured : 0;
    };
    EchoRoomResult result;
    result.microphoneRms = rmsOf(microphone, measuredFrom(microphone.size(), rate));
    result.userRms = rmsOf(userAlone, measuredFrom(userAlone.size(), rate));
    result.sentRms = rmsOf(sentValues, measuredFrom(sentValues.size(), CaptureProcessor::wireRate));
    return result;
}

}  // namespace zelt::test
