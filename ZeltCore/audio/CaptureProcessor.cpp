/*
 * Cleans microphone audio in stages: each buffer is made finite, resampled to 24 kHz, converted to
 * 16 bits and queued, then taken from the queue in frames of 240 samples for echo cancellation and
 * noise suppression. Device buffers rarely match whole frames, so a remainder waits in the queue
 * for the next call. The speaker's samples wait in a second queue and are paired with microphone
 * frames in order, which is why `reference` has to come before `process` for the same period. All
 * buffers get their size in the constructor, so the audio thread never grows them.
 */
#include "ZeltCore/audio/CaptureProcessor.hpp"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZeltCore/audio/AudioError.hpp"

namespace zelt {

namespace {

std::int16_t toSample(float value) {
    // Full scale is lopsided in 16 bits: 0.5 gives 16384, but 1.0 gives 32768 and is clamped to
    // 32767. Clamping comes before the cast, which is undefined for values out of range.
    const float scaled = std::round(value * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

void CaptureProcessor::Fifo::push(const std::int16_t* data, std::size_t count) {
    // Too much at once keeps only the newest samples: the oldest are the least useful.
    if (count > samples.size()) {
        data += count - samples.size();
        count = samples.size();
    }
    // Makes room by dropping the oldest samples, so a full queue loses old audio and `size` never
    // passes the capacity.
    if (size + count > samples.size()) drop(size + count - samples.size());
    std::copy_n(data, count, samples.data() + size);
    size += count;
}

void CaptureProcessor::Fifo::drop(std::size_t count) {
    count = std::min(count, size);
    // The ranges may overlap, which memmove allows and memcpy does not. Index 0 is thus always the
    // oldest sample, and `process` can read a frame straight from the front.
    std::memmove(samples.data(), samples.data() + count, (size - count) * sizeof(std::int16_t));
    size -= count;
}

CaptureProcessor::CaptureProcessor(double deviceRate, std::size_t maxFrames, Options options) : options_(options) {
    // The range test is negated so that NaN, for which every comparison is false, is refused too.
    if (!(deviceRate >= 8000 && deviceRate <= 384000) || deviceRate != std::floor(deviceRate)) {
        throw AudioError("The microphone's sample rate is not usable.");
    }
    int error = 0;
    resampler_ = speex_resampler_init(1, static_cast<spx_uint32_t>(deviceRate), wireRate,
                                      SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
    if (!resampler_) throw AudioError("The microphone's sample rate is not usable.");
    // Leaves out the zeros the resampler's filter would otherwise put at the start of the stream.
    speex_resampler_skip_zeros(resampler_);

    // For 480 frames at 48 kHz this is 240; the 64 extra samples leave room for calls that yield
    // slightly more than the average.
    const auto wireFrames = static_cast<std::size_t>(std::ceil(static_cast<double>(maxFrames) * wireRate / deviceRate));
    cleaned_.assign(maxFrames, 0.0f);
    resampled_.assign(wireFrames + 64, 0.0f);
    converted_.assign(resampled_.size(), 0);
    // Holds one whole resampled buffer on top of the unfinished frame left by the last call, so no
    // microphone audio is pushed out.
    microphone_.samples.assign(resampled_.size() + 2 * frameSize, 0);
    farEnd_.samples.assign(resampled_.size() + 4 * frameSize, 0);
    farFrame_.assign(frameSize, 0);
    cleanFrame_.assign(frameSize, 0);

    if (options_.echoCancellation) {
        // The tail is counted in samples: 200 ms at 24 kHz gives 4800. It is never shorter than
        // one frame.
        const auto tail = static_cast<int>(options_.echoTail.count() * wireRate / 1000);
        echo_ = speex_echo_state_init(static_cast<int>(frameSize), std::max(tail, static_cast<int>(frameSize)));
        spx_int32_t rate = wireRate;
        speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    }
    // The preprocessor is also needed with noise suppression off, because it removes the residual
    // echo; denoising is then switched off below.
    if (options_.noiseSuppression || echo_) {
        preprocess_ = speex_preprocess_state_init(static_cast<int>(frameSize), wireRate);
        spx_int32_t denoise = options_.noiseSuppression ? 1 : 0;
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
        spx_int32_t off = 0;
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_AGC, &off);
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_DEREVERB, &off);
        // The residual echo the adaptive filter leaves is suppressed with the noise.
        if (echo_) speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
    }
}

CaptureProcessor::~CaptureProcessor() {
    // The preprocessor holds a pointer to the echo state, so it goes first.
    if (preprocess_) speex_preprocess_state_destroy(preprocess_);
    if (echo_) speex_echo_state_destroy(echo_);
    if (resampler_) speex_resampler_destroy(resampler_);
}

void CaptureProcessor::reference(const std::int16_t* samples, std::size_t count) {
    if (echo_) farEnd_.push(samples, count);
}

std::size_t CaptureProcessor::process(const float* input, std::size_t frames, SpscRing<std::int16_t>& out) {
    // A device that hands over values outside the range (or not numbers at all) must not
    // poison the filters' memory for the rest of the conversation.
    frames = std::min(frames, cleaned_.size());
    for (std::size_t i = 0; i < frames; ++i) {
        const float value = input[i];
        cleaned_[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    auto inLength = static_cast<spx_uint32_t>(frames);
    auto outLength = static_cast<spx_uint32_t>(resampled_.size());
    // Both lengths are updated in place: `outLength` goes in as the room available and comes back
    // as the number of samples produced.
    speex_resampler_process_float(resampler_, 0, cleaned_.data(), &inLength, resampled_.data(), &outLength);
    for (spx_uint32_t i = 0; i < outLength; ++i) converted_[i] = toSample(resampled_[i]);
    microphone_.push(converted_.data(), outLength);

    std::size_t written = 0;
    while (microphone_.size >= frameSize) {
        std::int16_t* frame = microphone_.samples.data();
        if (echo_) {
            // When too little speaker audio is queued, the rest of the frame is filled with
            // silence, so the canceller still gets a full frame.
            const std::size_t far = std::min(farEnd_.size, frameSize);
            std::copy_n(farEnd_.samples.data(), far, farFrame_.data());
            std::fill(farFrame_.begin() + static_cast<std::ptrdiff_t>(far), farFrame_.end(), 0);
            farEnd_.drop(far);
            speex_echo_cancellation(echo_, frame, farFrame_.data(), cleanFrame_.data());
        } else {
            std::copy_n(frame, frameSize, cleanFrame_.data());
        }
        if (preprocess_) speex_preprocess_run(preprocess_, cleanFrame_.data());
        // Adds what the ring accepted, which can be less than a frame when it is full; the frame
        // leaves the queue either way.
        written += out.write(cleanFrame_.data(), frameSize);
        microphone_.drop(frameSize);
    }
    // The two sides run at the same average rate; a far end that drifted ahead by more than
    // a few frames is brought back, so that it stays in the canceller's reach.
    if (farEnd_.size > 3 * frameSize) farEnd_.drop(farEnd_.size - 2 * frameSize);
    return written;
}

}  // namespace zelt
