/*
 * Imitates a sound device with a thread that runs source, process function and sink in turn for
 * each buffer. `open` fixes the format, `start` launches the thread, and `close` stops and joins
 * it, after which the stream can be opened again.
 */
#include "ZeltCore/audio/NullAudioBackend.hpp"

#include <algorithm>

#include "ZeltCore/audio/AudioError.hpp"

namespace zelt {

NullAudioBackend::NullAudioBackend(Options options) : options_(std::move(options)) {}

NullAudioBackend::~NullAudioBackend() { close(); }

AudioStreamFormat NullAudioBackend::open(bool input) {
    if (input && !options_.input) throw AudioError(AudioError::noMicrophone);
    // Ends a running stream first, because its thread reads `format_`, which is replaced next.
    close();
    format_ = {.sampleRate = options_.sampleRate,
               .framesPerBuffer = options_.framesPerBuffer,
               .input = input,
               .output = false};
    opened_ = true;
    return format_;
}

void NullAudioBackend::start(Process process) {
    // A start without `open`, or a second one while the thread runs, does nothing.
    if (!opened_ || thread_.joinable()) return;
    thread_ = std::jthread([this, process = std::move(process)](std::stop_token stop) { run(stop, process); });
}

void NullAudioBackend::close() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    thread_ = {};
    opened_ = false;
}

void NullAudioBackend::run(std::stop_token stop, Process process) {
    using Clock = std::chrono::steady_clock;
    // By default a buffer's own duration: 480 frames at 48000 Hz make 10 ms.
    const auto period = options_.period.value_or(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(format_.framesPerBuffer) / format_.sampleRate)));
    std::vector<float> input(format_.framesPerBuffer, 0.0f);
    std::vector<float> output(format_.framesPerBuffer, 0.0f);
    auto next = Clock::now();
    while (!stop.stop_requested()) {
        if (format_.input && options_.source) options_.source(input.data(), input.size());
        std::fill(output.begin(), output.end(), 0.0f);
        process(format_.input ? input.data() : nullptr, output.data(), output.size());
        if (options_.sink) options_.sink(output.data(), output.size());
        // Counts from the previous deadline, not from now, so time spent processing does not add
        // up to a drift.
        next += period;
        // A thread that fell far behind (a slow machine, a debugger) starts afresh rather
        // than racing through the buffers it missed.
        if (Clock::now() - next > 10 * period) next = Clock::now();
        std::unique_lock lock(mutex_);
        // The predicate is always false, so a spurious wake-up does not shorten the wait; only the
        // deadline or a stop request ends it, and `close` need not sit out a long period.
        wakeUp_.wait_until(lock, stop, next, [] { return false; });
    }
}

}  // namespace zelt
