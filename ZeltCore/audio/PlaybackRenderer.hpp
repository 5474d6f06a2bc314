#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ZeltCore/audio/SpscRing.hpp"

struct SpeexResamplerState_;

namespace zelt {

// Plays the assistant's voice: 24 kHz 16-bit samples, queued in a lock-free ring, resampled
// (with a resampler that keeps its state) to the device's rate in each buffer of the audio
// callback; silence when nothing is queued. It also tells what was heard in each buffer, at
// 24 kHz, for the echo canceller, and how far the queued audio has been played.
//
// A flush drops everything queued before a position of the ring: the position is set by the
// ring's producer and taken by the audio thread at its next buffer, so audio queued after the
// flush is kept.
//
// Threads: `render` runs on the audio thread (no allocation, lock or wait). The ring's producer
// side belongs to one thread at a time (the voice engine serialises it); `flushBefore` and
// `played` may be called from any thread.
class PlaybackRenderer final {
public:
    static constexpr std::uint32_t wireRate = 24000;

    // `maxFrames`: the largest buffer `render` is given; `capacity`: samples the ring holds.
    // Throws AudioError when the rate is not a whole number of hertz from 8 to 384 kHz.
    PlaybackRenderer(double deviceRate, std::size_t maxFrames, std::size_t capacity);
    ~PlaybackRenderer();
    PlaybackRenderer(const PlaybackRenderer&) = delete;
    PlaybackRenderer& operator=(const PlaybackRenderer&) = delete;

    SpscRing<std::int16_t>& queue() { return queue_; }

    // Fills `output` (`frames` ≤ maxFrames) with the next queued audio, zeros when `silent`
    // (what is queued is used up all the same), and gives the 24 kHz samples heard in this
    // buffer: the played ones, then silence for the part of the period nothing was queued for.
    std::span<const std::int16_t> render(float* output, std::size_t frames, bool silent);

    // Drops, at the next buffer, every sample queued before `position` of the queue.
    void flushBefore(std::uint64_t position);
    // The queue position up to which audio has been played (or dropped by a flush).
    std::uint64_t played() const { return played_.load(std::memory_order_acquire); }

private:
    void applyFlush();

    const double ratio_;  // wire samples per device frame
    SpeexResamplerState_* resampler_ = nullptr;
    SpscRing<std::int16_t> queue_;
    std::atomic<std::uint64_t> flushMark_{0};
    std::atomic<std::uint64_t> played_{0};

    // Audio thread only.
    std::uint64_t appliedMark_ = 0;
    std::vector<std::int16_t> staging_;  // read from the queue, not yet resampled: the carry first
    std::size_t carry_ = 0;
    std::vector<std::int16_t> resampled_;
    std::vector<std::int16_t> heard_;
    double heardDue_ = 0;
};

}  // namespace zelt
