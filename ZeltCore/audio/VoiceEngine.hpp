#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ZeltCore/audio/AudioBackend.hpp"
#include "ZeltCore/audio/CaptureProcessor.hpp"
#include "ZeltCore/audio/SpscRing.hpp"

namespace zelt {

class PlaybackRenderer;

struct VoiceEngineOptions {
    // The voice demo: the pause before the file's first chunk, and after each chunk.
    std::chrono::milliseconds demoLead{1200};
    std::chrono::milliseconds demoInterval{100};
    CaptureProcessorOptions capture;
};

struct VoiceEngineHandlers {
    // Audio to send, in the wire format: 20 ms of the processed microphone, or a chunk of the
    // demo file. On the engine's sender thread; it must return promptly.
    std::function<void(std::string_view pcm)> onInput;
    // (input level, output level), each 0 … 1, with every chunk of input; on the sender thread,
    // and (0, 0) once on the thread that stops a running engine.
    std::function<void(float input, float output)> onLevels;
    // The last queued playback buffer has been played. `flushes` is `flushCount()` as it was
    // then, so that an owner can drop a report that a later flush made stale. On the sender thread.
    std::function<void(std::uint64_t flushes)> onPlaybackIdle;
};

// The audio side of a voice conversation: captures the microphone with echo cancellation and
// noise suppression as 16-bit mono PCM at 24 kHz, little-endian, and hands it on in 20 ms
// chunks; plays the assistant's audio in the same format, counts the queued playback buffers
// and reports when playback has run dry; reports an input and an output level; and can stream
// a demo file in place of the microphone. It knows nothing of the conversation.
//
// Calling order: create, `start` once, then any number of `play`, `flushPlayback` and flag
// changes, then `stop` (also done by the destructor). A new conversation uses a new engine.
//
// Threads: three of its own besides the caller's. The backend's audio thread runs the capture
// and playback processing; it only reads and writes lock-free rings and atomics. The sender
// thread moves captured chunks (or the demo file's) to `onInput`, reports levels and the
// playback's end, and tops up the playback ring. Every public member may be called from any
// thread; one mutex guards the running flag, the playback backlog and count, the output level
// and the flush count, and it is never held while a handler runs or the backend is called.
// `muted` and the gate are atomic flags read by the sender thread.
class VoiceEngine final {
public:
    using Options = VoiceEngineOptions;
    using Handlers = VoiceEngineHandlers;

    static constexpr std::size_t chunkSamples = 480;     // 20 ms at 24 kHz
    static constexpr std::size_t demoChunkBytes = 4800;  // 100 ms at 24 kHz

    VoiceEngine(std::unique_ptr<AudioBackend> backend, Handlers handlers, Options options = {});
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // Starts capture and playback; with `fileInput`, streams that file (see WaveFile) instead
    // of the microphone. `silent` plays nothing audible (the queued audio is used up all the
    // same). Throws AudioError (`AudioError::noMicrophone` without a microphone), leaving the
    // engine as it was. Slow with a sound card: call it off the user interface's thread.
    void start(const std::optional<std::filesystem::path>& fileInput, bool silent);
    // Ends capture, streaming and playback and reports the levels (0, 0); does nothing when
    // not running.
    void stop();

    // Queues one buffer of received audio; ignored below 2 bytes, when not running, and beyond
    // five minutes of audio waiting to be played.
    void play(std::string_view pcm);
    // Drops every queued playback buffer at once (the user interrupts the assistant).
    void flushPlayback();

    // The user's mute: nothing is sent and the input level reads 0 (not in the demo).
    void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }
    // The push-to-talk gate: microphone audio is sent only while it is open (not in the demo).
    void setGateOpen(bool open) { gateOpen_.store(open, std::memory_order_relaxed); }
    bool gateOpen() const { return gateOpen_.load(std::memory_order_relaxed); }

    bool running() const;
    // Playback buffers queued and not yet played; never below 0.
    std::int64_t pendingBuffers() const;
    // How many times playback was flushed.
    std::uint64_t flushCount() const;
    // The stream's format once started.
    AudioStreamFormat format() const;

private:
    void process(const float* input, float* output, std::size_t frames);
    void send(std::stop_token stop, std::string demo);
    // Moves the backlog into the playback ring. Under the mutex.
    void topUp();
    // The playback buffers played since the last call; reports the end of playback.
    void completePlayback();
    void report(float inputLevel);
    void sendChunk(std::string_view pcm);

    std::unique_ptr<AudioBackend> backend_;
    const Handlers handlers_;
    const Options options_;
    std::atomic<bool> muted_{false};
    std::atomic<bool> gateOpen_{true};
    std::atomic<bool> silent_{false};

    mutable std::mutex mutex_;
    bool running_ = false;
    bool starting_ = false;
    AudioStreamFormat format_;
    std::int64_t pendingBuffers_ = 0;
    std::deque<std::uint64_t> bufferEnds_;  // playback queue positions where each queued buffer ends
    std::deque<std::vector<std::int16_t>> backlog_;  // received audio that did not fit the ring yet
    std::size_t backlogOffset_ = 0;
    std::size_t backlogSamples_ = 0;
    std::uint64_t queuedEnd_ = 0;
    float outLevel_ = 0;
    std::uint64_t flushes_ = 0;

    // Made by `start` before the stream runs; used by the audio thread.
    std::unique_ptr<PlaybackRenderer> playback_;
    std::unique_ptr<CaptureProcessor> capture_;
    std::unique_ptr<SpscRing<std::int16_t>> captured_;

    std::mutex wakeMutex_;
    std::condition_variable_any wake_;
    std::jthread sender_;
};

}  // namespace zelt
