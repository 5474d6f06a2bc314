/*
 * Turns queued 24 kHz samples into float output at the device's rate, one audio callback at a
 * time. `render` first applies a pending flush, then tops up `staging_` from the ring behind the
 * samples left from the last call, resamples, and keeps what the resampler did not take as the
 * next carry. The flush mark and the played position are atomics, through which other threads
 * steer and follow it without a lock.
 */
#include "ZeltCore/audio/PlaybackRenderer.hpp"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZeltCore/audio/AudioError.hpp"

namespace zelt {

PlaybackRenderer::PlaybackRenderer(double deviceRate, std::size_t maxFrames, std::size_t capacity)
    : ratio_(wireRate / deviceRate), queue_(capacity) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(deviceRate >= 8000 && deviceRate <= 384000) || deviceRate != std::floor(deviceRate)) {
        throw AudioError("The speaker's sample rate is not usable.");
    }
    int error = 0;
    resampler_ = speex_resampler_init(1, wireRate, static_cast<spx_uint32_t>(deviceRate),
                                      SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
    if (!resampler_) throw AudioError("The speaker's sample rate is not usable.");
    speex_resampler_skip_zeros(resampler_);
    // At 48 kHz with 480 frames the ratio is 0.5, so `staging_` gets 240 + 8 = 248 samples and
    // `heard_` 496. `render` works within these sizes and never grows them.
    const auto wire = static_cast<std::size_t>(std::ceil(static_cast<double>(maxFrames) * ratio_)) + 8;
    staging_.assign(wire, 0);
    resampled_.assign(maxFrames, 0);
    heard_.assign(2 * wire, 0);
}

PlaybackRenderer::~PlaybackRenderer() {
    if (resampler_) speex_resampler_destroy(resampler_);
}

void PlaybackRenderer::flushBefore(std::uint64_t position) {
    std::uint64_t current = flushMark_.load(std::memory_order_relaxed);
    // A failed exchange reloads `current`, so the mark only moves forward: an older position
    // cannot undo a newer one.
    while (position > current && !flushMark_.compare_exchange_weak(current, position, std::memory_order_release)) {
    }
}

void PlaybackRenderer::applyFlush() {
    const std::uint64_t mark = flushMark_.load(std::memory_order_acquire);
    if (mark <= appliedMark_) return;
    appliedMark_ = mark;
    // The carry holds the samples just before the read position; those before the mark go.
    const std::uint64_t carryStart = queue_.readPosition() - carry_;
    // With the read position at 1000 and a carry of 8, the carry starts at 992; a mark of 995
    // drops 3 samples and keeps 5.
    if (carryStart < mark) {
        const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(mark - carryStart, carry_));
        std::memmove(staging_.data(), staging_.data() + drop, (carry_ - drop) * sizeof(std::int16_t));
        carry_ -= drop;
    }
    queue_.skipTo(mark);
    // The filter's history still holds flushed audio, which would bleed into what is queued next.
    speex_resampler_reset_mem(resampler_);
    speex_resampler_skip_zeros(resampler_);
}

std::span<const std::int16_t> PlaybackRenderer::render(float* output, std::size_t frames, bool silent) {
    applyFlush();
    if (frames > resampled_.size()) {
        // Larger than promised: the part beyond stays silent.
        std::fill(output + resampled_.size(), output + frames, 0.0f);
        frames = resampled_.size();
    }
    const auto wanted = std::min(staging_.size(), static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 2);
    std::size_t available = carry_;
    if (available < wanted) available += queue_.read(staging_.data() + available, wanted - available);

    auto inLength = static_cast<spx_uint32_t>(available);
    auto outLength = static_cast<spx_uint32_t>(frames);
    std::size_t produced = 0;
    if (available > 0) {
        // On return the two lengths hold what was really consumed and produced.
        speex_resampler_process_int(resampler_, 0, staging_.data(), &inLength, resampled_.data(), &outLength);
        produced = outLength;
    } else {
        inLength = 0;
    }
    const std::size_t consumed = inLength;

    for (std::size_t i = 0; i < produced; ++i) output[i] = silent ? 0.0f : static_cast<float>(resampled_[i]) / 32768.0f;
    std::fill(output + produced, output + frames, 0.0f);

    // What was heard, at the wire rate, as long as the period: the far end of the echo canceller.
    heardDue_ += static_cast<double>(frames) * ratio_;
    auto due = static_cast<std::size_t>(std::max(0.0, std::floor(heardDue_)));
    // The resampler may take more than the period's share: 242 samples against 240 leave
    // `heardDue_` at -2, so the next period starts from 238.
    due = std::max(due, consumed);
    due = std::min(due, heard_.size());
    const std::size_t kept = std::min(consumed, due);
    if (silent) std::fill_n(heard_.data(), kept, 0);
    else std::copy_n(staging_.data(), kept, heard_.data());
    std::fill(heard_.begin() + static_cast<std::ptrdiff_t>(kept), heard_.begin() + static_cast<std::ptrdiff_t>(due), 0);
    heardDue_ -= static_cast<double>(due);

    carry_ = available - consumed;
    std::memmove(staging_.data(), staging_.data() + consumed, carry_ * sizeof(std::int16_t));
    // The carry has left the ring but has not been played, so it does not count yet.
    played_.store(queue_.readPosition() - carry_, std::memory_order_release);
    return {heard_.data(), due};
}

}  // namespace zelt
