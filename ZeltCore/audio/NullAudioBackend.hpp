#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ZeltCore/audio/AudioBackend.hpp"

namespace zelt {

struct NullAudioBackendOptions {
    double sampleRate = 48000;
    std::size_t framesPerBuffer = 480;
    // Whether there is a microphone; without a `source` it hears silence.
    bool input = false;
    // Fills each input buffer before it is processed, on the backend's thread.
    std::function<void(float* input, std::size_t frames)> source;
    // Gets each output buffer after it was processed, on the backend's thread.
    std::function<void(const float* output, std::size_t frames)> sink;
    // The time between buffers; a buffer's own duration unless set.
    std::optional<std::chrono::nanoseconds> period;
};

// A stream without a device: a thread of its own calls the process function at the pace of
// the buffers, hears silence (or the `source`) and plays into nothing (or the `sink`). Chosen
// when the system has no sound device, and used by the tests.
//
// Threads: as AudioBackend; `source` and `sink` run on the backend's thread.
class NullAudioBackend final : public AudioBackend {
public:
    using Options = NullAudioBackendOptions;

    explicit NullAudioBackend(Options options = {});
    ~NullAudioBackend() override;

    bool hasInput() const override { return options_.input; }
    AudioStreamFormat open(bool input) override;
    void start(Process process) override;
    void close() override;

private:
    void run(std::stop_token stop, Process process);

    const Options options_;
    AudioStreamFormat format_;
    bool opened_ = false;
    std::mutex mutex_;  // only for the pace's interruptible wait
    std::condition_variable_any wakeUp_;
    std::jthread thread_;
};

}  // namespace zelt
