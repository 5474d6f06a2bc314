#pragma once

#include <cstddef>
#include <functional>

namespace zelt {

// The stream a backend opened: mono in both directions, 32-bit float samples in -1 … 1.
struct AudioStreamFormat {
    double sampleRate = 48000;
    // Every call of the process function handles exactly this many frames.
    std::size_t framesPerBuffer = 480;
    bool input = false;   // the process function gets microphone samples
    bool output = false;  // what it writes is heard

    bool operator==(const AudioStreamFormat&) const = default;
};

// A source of one full-duplex audio stream: the sound card through PortAudio, or a stand-in
// without a device (tests, machines without sound). The voice engine knows only this.
//
// Threads: `open`, `start` and `close` come from one thread at a time (the engine's owner).
// The process function runs on the backend's audio thread; it must not block, lock or
// allocate. After `close` returns it is not called again.
class AudioBackend {
public:
    // `input` is null when the stream has no input; `output` is always writable, also when
    // nothing is heard, so the caller's playback clock keeps going.
    using Process = std::function<void(const float* input, float* output, std::size_t frames)>;

    virtual ~AudioBackend() = default;
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Whether a microphone is there to open.
    virtual bool hasInput() const = 0;
    // Opens the stream, with the microphone when `input`, without running it yet. Throws
    // AudioError; `AudioError::noMicrophone` when `input` is asked for and there is none.
    virtual AudioStreamFormat open(bool input) = 0;
    // Runs the opened stream, calling `process` once per buffer. Throws AudioError.
    virtual void start(Process process) = 0;
    // Stops and closes the stream; safe without an open stream and more than once.
    virtual void close() = 0;
};

}  // namespace zelt
