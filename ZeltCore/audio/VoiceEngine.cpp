/*
 * Carries audio between a sound backend and a conversation's handlers. Received audio goes from
 * `play` into a backlog, from there into the playback ring, and is rendered by the audio callback;
 * microphone audio goes the other way, through the capture ring to the sender thread, which cuts
 * it into chunks. That same thread ticks every few milliseconds to refill the playback ring and
 * notice finished buffers. `mutex_` guards the playback bookkeeping and makes its holder the
 * ring's only producer, while handlers are called after it is released.
 */
#include "ZeltCore/audio/VoiceEngine.hpp"

#include <algorithm>
#include <cmath>

#include "ZeltCore/audio/AudioError.hpp"
#include "ZeltCore/audio/PlaybackRenderer.hpp"
#include "ZeltCore/audio/WaveFile.hpp"

namespace zelt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// 2.7 s of received audio in the ring; the rest of a long answer waits in the backlog.
constexpr std::size_t playbackCapacity = 1 << 16;
// 0.7 s of captured audio: the sender thread empties it every few milliseconds.
constexpr std::size_t captureCapacity = 1 << 14;
// Received audio waiting beyond the ring: five minutes, more than any answer; a service that
// sends more than that is not heard beyond it.
constexpr std::size_t backlogLimit = 24000 * 60 * 5;
// How often the sender thread looks for work.
constexpr auto senderTick = std::chrono::milliseconds(5);

constexpr float inputGain = 6.0f;
constexpr float outputGain = 5.0f;
// Applied once per report, so the output level halves in about eight reports (0.92^8 ≈ 0.51).
constexpr float outputDecay = 0.92f;

// The root mean square relative to full scale, times the gain, capped at 1: an RMS of 3277 is
// about 0.1, which a gain of 6 shows as 0.6.
float level(double sumOfSquares, std::size_t count, float gain) {
    if (count == 0) return 0.0f;
    return std::min(static_cast<float>(std::sqrt(sumOfSquares / static_cast<double>(count)) / 32768.0) * gain, 1.0f);
}

double sumOfSquares(const std::int16_t* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * double(samples[i]);
    return sum;
}

// Joins the low byte and then the high byte, whatever the host's byte order: 0x34 0x12 gives
// 0x1234, and 0xFF 0xFF gives -1. Going through `unsigned char` keeps a negative low byte from
// spreading into the high one.
std::int16_t sampleAt(std::string_view bytes, std::size_t index) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                                                (static_cast<unsigned char>(bytes[2 * index + 1]) << 8)));
}

}  // namespace

VoiceEngine::VoiceEngine(std::unique_ptr<AudioBackend> backend, Handlers handlers, Options options)
    : backend_(std::move(backend)), handlers_(std::move(handlers)), options_(options) {}

VoiceEngine::~VoiceEngine() { stop(); }

void VoiceEngine::start(const std::optional<std::filesystem::path>& fileInput, bool silent) {
    {
        std::lock_guard lock(mutex_);
        if (running_ || starting_) return;
        // Claims the start, so that the slow work below can run without the mutex while a second
        // call returns at once.
        starting_ = true;
    }
    try {
        std::string demo;
        if (fileInput) demo = WaveFile::readVoicePCM(*fileInput);
        else if (!backend_->hasInput()) throw AudioError(AudioError::noMicrophone);
        const AudioStreamFormat format = backend_->open(!fileInput);
        // Built after `open`, because only then are the real rate and buffer size known.
        playback_ = std::make_unique<PlaybackRenderer>(format.sampleRate, format.framesPerBuffer, playbackCapacity);
        if (!fileInput) {
            capture_ = std::make_unique<CaptureProcessor>(format.sampleRate, format.framesPerBuffer, options_.capture);
            captured_ = std::make_unique<SpscRing<std::int16_t>>(captureCapacity);
        }
        silent_.store(silent, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            format_ = format;
            // Set only once `playback_` exists: `play` and `flushPlayback` use it as soon as they
            // see this flag.
            running_ = true;
            starting_ = false;
        }
        sender_ = std::jthread([this, demo = std::move(demo), demoMode = fileInput.has_value()](std::stop_token stop) mutable {
            send(stop, demoMode ? std::move(demo) : std::string());
        });
        // The stream comes last, since its callback uses the renderer and the capture objects from
        // the first buffer.
        backend_->start([this](const float* input, float* output, std::size_t frames) { process(input, output, frames); });
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
            starting_ = false;
        }
        // The sender may already be running if the backend failed to start, so it is joined before
        // the error goes on to the caller.
        if (sender_.joinable()) {
            sender_.request_stop();
            sender_.join();
        }
        backend_->close();
        throw;
    }
}

void VoiceEngine::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        // Cleared under the mutex, so of several simultaneous calls only one does the shutdown.
        // The join below happens without the mutex, because the sender takes it on every tick and
        // would otherwise never finish.
        running_ = false;
    }
    // The stream first, so nothing is captured once the sender has gone.
    backend_->close();
    if (sender_.joinable()) {
        sender_.request_stop();
        sender_.join();
    }
    if (handlers_.onLevels) handlers_.onLevels(0.0f, 0.0f);
}

void VoiceEngine::process(const float* input, float* output, std::size_t frames) {
    // Rendering comes first: the samples it reports as heard are the echo reference for the input
    // of the same callback.
    const std::span<const std::int16_t> heard = playback_->render(output, frames, silent_.load(std::memory_order_relaxed));
    if (capture_ && input) {
        capture_->reference(heard.data(), heard.size());
        capture_->process(input, frames, *captured_);
    }
}

void VoiceEngine::play(std::string_view pcm) {
    if (pcm.size() < 2) return;
    const std::size_t count = pcm.size() / 2;  // a trailing odd byte is no sample
    std::vector<std::int16_t> samples(count);
    // Decoding and measuring happen before the lock is taken, to hold it briefly.
    for (std::size_t i = 0; i < count; ++i) samples[i] = sampleAt(pcm, i);
    const float bufferLevel = level(sumOfSquares(samples.data(), count), count, outputGain);

    std::lock_guard lock(mutex_);
    // A buffer that would pass the limit is refused whole, so no part of it is counted or played.
    if (!running_ || backlogSamples_ + count > backlogLimit) return;
    backlogSamples_ += count;
    // Ends are positions in the ring's count of samples, set even while the samples still wait in
    // the backlog. Buffers of 2400 and 1200 samples in a new engine end at 2400 and 3600.
    queuedEnd_ += count;
    bufferEnds_.push_back(queuedEnd_);
    ++pendingBuffers_;
    outLevel_ = bufferLevel;
    backlog_.push_back(std::move(samples));
    topUp();
}

void VoiceEngine::flushPlayback() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    backlog_.clear();
    backlogOffset_ = 0;
    backlogSamples_ = 0;
    bufferEnds_.clear();
    pendingBuffers_ = 0;
    outLevel_ = 0;
    ++flushes_;
    // Everything in the ring now is old; what comes after this point is kept.
    queuedEnd_ = playback_->queue().written();
    playback_->flushBefore(queuedEnd_);
}

// Writes the backlog in order until it is empty or the ring is full. If a front buffer of 2400
// samples finds room for 1000, the offset stays at 1000 and the next call continues there.
void VoiceEngine::topUp() {
    SpscRing<std::int16_t>& ring = playback_->queue();
    while (!backlog_.empty()) {
        const std::vector<std::int16_t>& front = backlog_.front();
        const std::size_t written = ring.write(front.data() + backlogOffset_, front.size() - backlogOffset_);
        backlogOffset_ += written;
        backlogSamples_ -= written;
        if (backlogOffset_ < front.size()) return;
        backlog_.pop_front();
        backlogOffset_ = 0;
    }
}

void VoiceEngine::completePlayback() {
    bool idle = false;
    std::uint64_t flushes = 0;
    {
        std::lock_guard lock(mutex_);
        topUp();
        const std::uint64_t played = playback_->played();
        // One tick can finish several buffers. `idle` is set only when removing one brings the
        // count to 0, so the end is reported once and not on every empty tick; a flush empties the
        // list itself and so causes no report.
        while (!bufferEnds_.empty() && bufferEnds_.front() <= played) {
            bufferEnds_.pop_front();
            pendingBuffers_ = std::max<std::int64_t>(pendingBuffers_ - 1, 0);
            idle = pendingBuffers_ == 0;
        }
        flushes = flushes_;
    }
    if (idle && handlers_.onPlaybackIdle) handlers_.onPlaybackIdle(flushes);
}

void VoiceEngine::report(float inputLevel) {
    if (!handlers_.onLevels) return;
    float output = 0;
    {
        std::lock_guard lock(mutex_);
        // The decay comes before the reading, so a buffer measured at 0.5 is first reported as
        // 0.46. With nothing pending the level drops straight to 0.
        outLevel_ = pendingBuffers_ > 0 ? outLevel_ * outputDecay : 0.0f;
        output = outLevel_;
    }
    handlers_.onLevels(inputLevel, output);
}

void VoiceEngine::sendChunk(std::string_view pcm) {
    if (handlers_.onInput) handlers_.onInput(pcm);
}

void VoiceEngine::send(std::stop_token stop, std::string demo) {
    const bool demoMode = !captured_;
    auto nextDemo = SteadyClock::now() + options_.demoLead;
    std::size_t demoOffset = 0;
    const std::string silence(demoChunkBytes, '\0');
    std::vector<std::int16_t> chunk(chunkSamples);
    std::string bytes(2 * chunkSamples, '\0');

    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(wakeMutex_);
            // The predicate is never true, so this sleeps for the whole tick unless a stop request
            // wakes it early.
            wake_.wait_for(lock, stop, senderTick, [] { return false; });
        }
        if (stop.stop_requested()) return;
        completePlayback();

        if (demoMode) {
            if (SteadyClock::now() < nextDemo) continue;
            // The file in chunks, then silence until the conversation ends, as a microphone would.
            std::string_view piece = silence;
            if (demoOffset < demo.size()) {
                // The last piece may be shorter: 10000 bytes go out as 4800, 4800 and 400, and
                // silence follows.
                piece = std::string_view(demo).substr(demoOffset, demoChunkBytes);
                demoOffset += piece.size();
            }
            const std::size_t samples = piece.size() / 2;
            double sum = 0;
            for (std::size_t i = 0; i < samples; ++i) sum += double(sampleAt(piece, i)) * double(sampleAt(piece, i));
            report(level(sum, samples, inputGain));
            sendChunk(piece);
            // Counted from after the handlers returned, so a delay is not made up by a burst of
            // chunks.
            nextDemo = SteadyClock::now() + options_.demoInterval;
            continue;
        }

        // Only what was captured when the sender looked: on a busy machine the audio thread can
        // capture as fast as this sends, and the playback's top-up and end above must not wait.
        for (std::size_t chunks = captured_->readable() / chunkSamples; chunks > 0 && !stop.stop_requested(); --chunks) {
            captured_->read(chunk.data(), chunkSamples);
            const bool muted = muted_.load(std::memory_order_relaxed);
            report(muted ? 0.0f : level(sumOfSquares(chunk.data(), chunkSamples), chunkSamples, inputGain));
            // The chunk has already been read, so audio from a muted or closed period is discarded
            // and not sent late. The level is reported before this test, so it still moves while
            // only the gate is closed.
            if (muted || !gateOpen_.load(std::memory_order_relaxed)) continue;
            for (std::size_t i = 0; i < chunkSamples; ++i) {
                const auto value = static_cast<std::uint16_t>(chunk[i]);
                bytes[2 * i] = static_cast<char>(value & 0xFF);
                bytes[2 * i + 1] = static_cast<char>(value >> 8);
            }
            sendChunk(bytes);
        }
    }
}

bool VoiceEngine::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

// Covers buffers in the backlog as well as in the ring, since one is removed only when its end has
// been played or a flush clears them all.
std::int64_t VoiceEngine::pendingBuffers() const {
    std::lock_guard lock(mutex_);
    return pendingBuffers_;
}

std::uint64_t VoiceEngine::flushCount() const {
    std::lock_guard lock(mutex_);
    return flushes_;
}

AudioStreamFormat VoiceEngine::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

}  // namespace zelt
