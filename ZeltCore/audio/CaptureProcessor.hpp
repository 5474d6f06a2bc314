#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeltCore/audio/SpscRing.hpp"

struct SpeexResamplerState_;
struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace zelt {

struct CaptureProcessorOptions {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    // How long an echo the canceller follows: the way from the speaker to the microphone
    // through both devices' buffers and the room.
    std::chrono::milliseconds echoTail{200};
};

// Turns microphone buffers at the device's rate into the wire format of a voice conversation
// (16-bit mono at 24 kHz): resampled (the resampler keeps its state from one buffer to the
// next, so the stream stays continuous), the assistant's voice taken out of it by the echo
// canceller, and noise suppressed. The echo canceller works on frames of 10 ms; it compares
// the microphone with the 24 kHz audio that was sent to the speaker in the same period.
//
// Threads: after construction every member runs on the audio thread only; nothing allocates,
// locks or waits there.
class CaptureProcessor final {
public:
    using Options = CaptureProcessorOptions;

    static constexpr std::uint32_t wireRate = 24000;
    static constexpr std::size_t frameSize = 240;  // 10 ms at 24 kHz

    // `maxFrames` is the largest microphone buffer `process` is given. Throws AudioError when
    // the rate is not a whole number of hertz from 8 to 384 kHz.
    CaptureProcessor(double deviceRate, std::size_t maxFrames, Options options = {});
    ~CaptureProcessor();
    CaptureProcessor(const CaptureProcessor&) = delete;
    CaptureProcessor& operator=(const CaptureProcessor&) = delete;

    // The far end: the 24 kHz samples sent to the speaker in this period, before `process`.
    void reference(const std::int16_t* samples, std::size_t count);
    // One microphone buffer of at most `maxFrames` frames; the processed samples go into
    // `out` (those that do not fit are dropped). Gives how many were written.
    std::size_t process(const float* input, std::size_t frames, SpscRing<std::int16_t>& out);

private:
    // A small first-in first-out store of samples with a fixed capacity.
    struct Fifo {
        std::vector<std::int16_t> samples;
        std::size_t size = 0;
        void push(const std::int16_t* data, std::size_t count);
        void drop(std::size_t count);
    };

    const Options options_;
    SpeexResamplerState_* resampler_ = nullptr;
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* preprocess_ = nullptr;
    std::vector<float> cleaned_;
    std::vector<float> resampled_;
    std::vector<std::int16_t> converted_;
    Fifo microphone_;
    Fifo farEnd_;
    std::vector<std::int16_t> farFrame_;
    std::vector<std::int16_t> cleanFrame_;
};

}  // namespace zelt
