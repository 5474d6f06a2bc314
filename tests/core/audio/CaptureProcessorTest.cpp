#include "ZeltCore/audio/CaptureProcessor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/EchoRoom.hpp"

namespace zelt {
namespace {

// A 1 kHz tone in buffers of the device's size comes out as the same tone at 24 kHz, without a
// seam at any buffer boundary: the resampler keeps its state from one buffer to the next.
TEST(CaptureProcessor, ResamplesAContinuousStream) {
    for (const auto& [rate, frames] : {std::pair{48000.0, 480}, std::pair{44100.0, 441}, std::pair{16000.0, 160}}) {
        SCOPED_TRACE(rate);
        CaptureProcessor capture(rate, frames, {.echoCancellation = false, .noiseSuppression = false});
        SpscRing<std::int16_t> out(1 << 16);
        std::vector<float> buffer(frames);
        const int buffers = 100;  // one second
        for (int b = 0; b < buffers; ++b) {
            for (int i = 0; i < frames; ++i) {
                const double t = (b * frames + i) / rate;
                buffer[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * t));
            }
            capture.process(buffer.data(), frames, out);
        }
        // One second in, a second out, less what the last partial frame still holds.
        const std::size_t count = out.readable();
        EXPECT_GE(count, 24000u - 2 * CaptureProcessor::frameSize);
        EXPECT_LE(count, 24000u);
        std::vector<std::int16_t> samples(count);
        out.read(samples.data(), count);

        // Least-squares fit of a 1 kHz sine past the filter's start; what is left over is
        // the distortion, which a seam at every buffer would raise far above this.
        const std::size_t from = 480;
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (std::size_t n = from; n < count; ++n) {
            const double phase = 2 * std::numbers::pi * 1000 * static_cast<double>(n) / 24000;
            const double s = std::sin(phase), c = std::cos(phase), y = samples[n] / 32768.0;
            ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double residual = 0, energy = 0;
        for (std::size_t n = from; n < count; ++n) {
            const double phase = 2 * std::numbers::pi * 1000 * static_cast<double>(n) / 24000;
            const double y = samples[n] / 32768.0;
            const double e = y - a * std::sin(phase) - b * std::cos(phase);
            residual += e * e;
            energy += y * y;
        }
        EXPECT_NEAR(std::hypot(a, b), 0.5, 0.02);
        EXPECT_LT(residual / energy, 1e-4);
    }
}

// The assistant's voice coming back through the room is taken out of what is sent; the
// user's own voice goes through; without echo cancellation the echo stays.
TEST(CaptureProcessor, CancelsTheEchoOfThePlayedVoiceAndKeepsTheUsersVoice) {
    const test::EchoRoomResult echo = test::runEchoRoom({});
    EXPECT_GE(echo.erle(), 20.0) << "microphone " << echo.microphoneRms << ", sent " << echo.sentRms;

    const test::EchoRoomResult plain = test::runEchoRoom({.capture = {.echoCancellation = false, .noiseSuppression = false}});
    EXPECT_LT(std::abs(plain.erle()), 1.0);

    const test::EchoRoomResult user = test::runEchoRoom({.assistant = false, .user = true});
    EXPECT_NEAR(20 * std::log10(user.sentRms / user.userRms), 0.0, 3.0);
}

}  // namespace
}  // namespace zelt
