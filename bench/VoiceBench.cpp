// The voice conversation's hot paths, each printed beside its limit:
//   - the capture callback (playback rendering, echo cancellation, noise suppression and
//     resampling of one 10 ms buffer) as a share of the buffer's period (limit 25 %);
//   - the echo return loss enhancement on a synthetic echo (limit at least 20 dB);
//   - flush to silence: from flushPlayback to the first silent buffer (limit 30 ms);
//   - capture to socket: from the buffer in which the user starts to speak to its audio's
//     arrival at the (fake, local) realtime service (limit 80 ms);
//   - the owner's thread's work per event while 50 audio events a second arrive (limit 1 ms);
//   - stop: the owner's call, and until the connection has closed (limit 200 ms).
// The sound device is the null device paced in real time (10 ms buffers at 48 kHz); a sound
// card adds its own buffering to the last three.
//
//   zelt_voice_bench

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/ChatTools.hpp"
#include "ZeltCore/audio/CaptureProcessor.hpp"
#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "ZeltCore/audio/PlaybackRenderer.hpp"
#include "ZeltCore/audio/VoiceEngine.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/voice/VoiceSession.hpp"
#include "bench/LimitFigures.hpp"
#include "tests/support/EchoRoom.hpp"
#include "tests/support/FakeRealtimeServer.hpp"
#include "tests/support/OwnerLoop.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/SyntheticSpeech.hpp"

using namespace zelt;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

using zelt::bench::percentile;

namespace {

// Keeps the fraction, so a duration below a millisecond does not become 0.
double ms(SteadyClock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::string fixed(double value, int decimals = 1) { return numbers::fixed(value, decimals); }

// Takes what was measured, the figure as text, whether the limit was met, and the limit as text.
// The caller decides the verdict.
constexpr auto line = &zelt::bench::limitLine;

// The engine's audio callback, piece by piece: the far end plays, the microphone hears the
// user over it.
void captureCallback(double rate) {
    // Frames in 10 ms: 480 at 48,000 Hz, 441 at 44,100 Hz.
    const auto frames = static_cast<std::size_t>(rate / 100);
    PlaybackRenderer playback(rate, frames, 1 << 22);
    CaptureProcessor capture(rate, frames);
    SpscRing<std::int16_t> sent(1 << 16);
    const std::vector<std::int16_t> far = test::samples16(test::pcm16(test::syntheticSpeech(24000, 31)));
    playback.queue().write(far.data(), far.size());
    // The loop reads 3000 × frames samples through a bare pointer, 1,440,000 at 48 kHz, so this
    // speech must last longer than the 30 s that are run. Raise its length together with the
    // number of buffers.
    const std::vector<float> microphone = test::syntheticSpeech(rate, 31, 5);

    std::vector<float> out(frames);
    std::vector<std::int16_t> drained(1 << 16);
    std::vector<double> micros;
    const std::size_t buffers = 3000;  // 30 s
    for (std::size_t b = 0; b < buffers; ++b) {
        const auto start = SteadyClock::now();
        // Rendering also returns the samples it played. They go to the capture side as the echo
        // reference before the microphone's buffer is processed, so the canceller already knows
        // the sound that it has to remove.
        const std::span<const std::int16_t> heard = playback.render(out.data(), frames, false);
        capture.reference(heard.data(), heard.size());
        capture.process(microphone.data() + b * frames, frames, sent);
        micros.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
        // Emptied after the clock is read: the ring does not fill up over the 3000 buffers, and
        // the draining is not charged to the callback.
        sent.read(drained.data(), drained.size());
    }
    const double mean = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
    const double period = 1e4;  // µs
    // The verdict rests on the mean, not on the 99th percentile, which is only printed. A mean of
    // 300 µs shows as 3.0 % and passes; the limit lies at 2500 µs.
    line("capture callback at " + numbers::integer(static_cast<std::int64_t>(rate)) + " Hz",
         fixed(mean, 0) + " µs mean, " + fixed(percentile(micros, 0.99), 0) + " µs at the 99th percentile = " +
             fixed(100 * mean / period) + " % of the 10 ms period",
         mean <= 0.25 * period, "25 %");
}

// 20 dB is a tenfold drop in amplitude. The sent level is printed with one more decimal because it
// is expected to be much the smaller of the two.
void echoReturnLoss() {
    const test::EchoRoomResult room = test::runEchoRoom({.seconds = 10});
    line("echo return loss enhancement", fixed(room.erle()) + " dB (microphone " + fixed(room.microphoneRms, 4) +
                                             " RMS, sent " + fixed(room.sentRms, 5) + " RMS)",
         room.erle() >= 20, "at least 20 dB");
}

// The sink runs on the device's side while this thread sleeps and polls, so the two share only
// atomics. These are declared before the engine and therefore outlive it, as its sink refers to
// them.
void flushToSilence() {
    std::atomic<bool> sounding{false};
    std::atomic<SteadyClock::rep> silentAt{0};
    std::atomic<bool> waiting{false};
    VoiceEngine engine(std::make_unique<NullAudioBackend>(NullAudioBackend::Options{
                           .input = true,
                           .sink =
                               [&](const float* out, std::size_t frames) {
                                   const bool sound = std::any_of(out, out + frames, [](float v) { return v != 0.0f; });
                                   sounding = sound;
                                   // The exchange lets just the first silent buffer after arming
                                   // leave its time; later silent buffers find the flag cleared
                                   // and cannot overwrite it.
                                   if (!sound && waiting.exchange(false)) silentAt = SteadyClock::now().time_since_epoch().count();
                               }}),
                       {});
    engine.start(std::nullopt, false);
    const std::string tone = test::pcm16(test::tone(24000, 5));
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        engine.play(tone);
        while (!sounding) std::this_thread::sleep_for(1ms);
        // The waits grow from 20 ms to 52.3 ms in steps of 1.7 ms, so the flush lands at differing
        // points of the 10 ms period: 0, 1.7, 3.4 ms and so on. The 5 s tone is still playing at
        // the longest of them.
        std::this_thread::sleep_for(std::chrono::microseconds(20'000 + 1'700 * i));  // at every phase of a buffer
        // Zero means that no silence has been seen yet. It must be stored before the flag is
        // raised: the other way round, it could wipe out a time just written and leave the wait
        // below without an end.
        silentAt = 0;
        waiting = true;
        const auto start = SteadyClock::now();
        engine.flushPlayback();
        while (silentAt == 0) std::this_thread::sleep_for(200us);
        latencies.push_back(ms(SteadyClock::time_point(SteadyClock::duration(silentAt.load())) - start));
    }
    engine.stop();
    // A single slow flush fails the limit; the median is only information.
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    line("flush to silence", fixed(percentile(latencies, 0.5)) + " ms median, " + fixed(worst) + " ms at most", worst <= 30,
         "30 ms");
}

// A live session on the fake service: a microphone that speaks up for 200 ms every second
// (remembering when each burst began), a small library for the tools.
class LiveSession {
public:
    // Fills in the device's two callbacks first, then the host, and builds the session last. The
    // callbacks and host functions capture this object, so it has to stay in place while the
    // session uses them.
    LiveSession() {
        audio_.input = true;
        audio_.source = [this](float* in, std::size_t frames) {
            // One second at 48 kHz. The first 9600 samples of a cycle carry the 440 Hz tone, which
            // makes 200 ms, and the remaining 38,400 are silent.
            const std::size_t cycle = 48000;
            bool started = false;
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t at = (position_ + i) % cycle;
                in[i] = at < 9600 ? static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 440 * double(at) / 48000)) : 0.0f;
                // True for the buffer that holds the first sample of a cycle. With 480 frames a
                // buffer that is one in a hundred, beginning with the very first.
                started = started || at == 0;
            }
            // Needs no lock, since only this callback touches it. The list of bursts does, because
            // the measuring thread copies it.
            position_ += frames;
            if (started) {
                std::lock_guard lock(mutex_);
                bursts_.push_back(SteadyClock::now());
            }
        };
        audio_.sink = [this](const float*, std::size_t) {
            // Stored before the count goes up, so a reader that sees the new count also sees a
            // time at least as recent.
            lastBuffer_ = SteadyClock::now().time_since_epoch().count();
            ++buffers_;
        };
        // Session work is posted to the owner's loop and so waits until a measurement runs that
        // loop. Edits to the messages are applied at once, in the caller's thread.
        VoiceSession::Host host{
            .post = [this](std::function<void()> task) { loop.post(std::move(task)); },
            .messages = [this]() -> const VoiceSession::Host::Messages& { return messages_; },
            .editMessages = [this](const std::function<void(VoiceSession::Host::Messages&)>& change) { change(messages_); },
            .openTools = [this] { return std::make_shared<ChatTools>(library_.library()); },
            .audioBackend = [this] { return std::make_unique<NullAudioBackend>(audio_); },
        };
        session = std::make_unique<VoiceSession>(std::move(host), VoiceSession::Observer{},
                                                 VoiceSession::Options{.client = {.baseURL = server.baseURL()}});
    }

    // Plays the service's side of the handshake: wait for the connection, announce the session,
    // wait for the client's update, confirm it, then wait until the session listens. It can be
    // called again after a stop, and gives false when a step does not happen.
    bool start() {
        Settings settings;
        settings.openaiAPIKey = "sk-bench";
        // Read before the session starts. The server keeps counting across conversations, and a
        // later reading might already include the new connection and wait for another.
        const int connections = server.connections();
        session->start(settings);
        if (!loop.runUntil([&] { return server.connections() > connections; })) return false;
        server.send({{"type", "session.created"}});
        if (server.waitFor("session.update").is_null()) return false;
        server.send({{"type", "session.updated"}});
        return loop.runUntil([&] { return session->state() == VoiceState::listening; });
    }

    std::vector<SteadyClock::time_point> bursts() {
        // The copy is made under the lock, so the caller can go through it while the device adds
        // bursts.
        std::lock_guard lock(mutex_);
        return bursts_;
    }
    std::size_t buffers() const { return buffers_; }
    SteadyClock::time_point lastBuffer() const { return SteadyClock::time_point(SteadyClock::duration(lastBuffer_.load())); }

    test::OwnerLoop loop;
    test::FakeRealtimeServer server;
    std::unique_ptr<VoiceSession> session;

private:
    test::TestLibrary library_;
    VoiceSession::Host::Messages messages_;
    NullAudioBackend::Options audio_;
    std::size_t position_ = 0;
    std::mutex mutex_;
    std::vector<SteadyClock::time_point> bursts_;
    std::atomic<SteadyClock::rep> lastBuffer_{0};
    std::atomic<std::size_t> buffers_{0};
};

// Goes through the arriving audio messages one by one and times the change from quiet to loud,
// matching it with the latest burst the microphone began. As bursts are a second apart, the match
// holds while the delay stays below a second.
void captureToSocket(LiveSession& live) {
    std::vector<double> latencies;
    bool loud = false;
    // Messages from before the measurement are passed over: with 12 already received, the first
    // wait asks for the 13th.
    std::size_t count = live.server.receivedOfType("input_audio_buffer.append").size();
    // With one burst recorded on entry this is 2, so the second burst is passed over as well and
    // the third is the first to be timed.
    const std::size_t skipped = live.bursts().size() + 1;  // a burst already on its way is not timed
    while (latencies.size() < 10) {
        const nlohmann::json append = live.server.waitFor("input_audio_buffer.append", ++count);
        // Taken before the decoding, which would otherwise count as delay.
        const auto arrived = SteadyClock::now();
        if (append.is_null()) break;
        const auto pcm = base64Decode(append["audio"].get<std::string>());
        // The source's sine of amplitude 0.3 has an RMS of about 0.21, well above this threshold.
        const bool nowLoud = pcm && test::rms(test::samples16(*pcm)) > 0.02;
        // A burst spans several messages; only its first loud one is timed.
        if (nowLoud && !loud) {
            const auto bursts = live.bursts();
            if (bursts.size() > skipped) latencies.push_back(ms(arrived - bursts.back()));
        }
        loud = nowLoud;
    }
    // The condition never holds, so the loop runs for the full 50 ms. Tasks left in the queue
    // would otherwise be counted by the next measurement.
    live.loop.runUntil([] { return false; }, 50ms);  // the levels posted meanwhile
    // With no burst timed, the huge value makes the line fail instead of passing on an empty list.
    const double worst = latencies.empty() ? 1e9 : *std::max_element(latencies.begin(), latencies.end());
    line("capture to socket", fixed(percentile(latencies, 0.5)) + " ms median, " + fixed(worst) + " ms at most over " +
                                  numbers::integer(static_cast<std::int64_t>(latencies.size())) + " bursts",
         worst <= 80, "80 ms");
}

void workPerEvent(LiveSession& live) {
    live.loop.longestTask = {};
    live.loop.totalTaskTime = {};
    live.loop.tasksRun = 0;
    // 20 ms of sound, 480 samples or 960 bytes before encoding, so 50 messages a second carry
    // speech at its natural pace.
    const std::string chunk = base64Encode(test::pcm16(test::tone(24000, 0.02)));
    std::atomic<bool> sent{false};
    // Sending has a thread of its own because this one must run the owner's loop, whose tasks are
    // being timed.
    std::thread sender([&] {
        auto next = SteadyClock::now();
        for (int i = 0; i < 150; ++i) {  // 3 s at 50 a second
            live.server.send({{"type", "response.output_audio.delta"}, {"item_id", "a"}, {"delta", chunk}});
            // Deadlines advance from the previous deadline, not from the end of the send, so the
            // time taken by sending does not add up and lower the rate.
            next += 20ms;
            std::this_thread::sleep_until(next);
        }
        sent = true;
    });
    live.loop.runUntil([&] { return sent.load(); }, 10s);
    // The thread uses this function's locals by reference and must have ended before they go.
    sender.join();
    // Lets the tasks posted for the last messages run, so that they are included.
    live.loop.runUntil([] { return false; }, 100ms);
    const double longest = std::chrono::duration<double, std::milli>(live.loop.longestTask).count();
    const double mean = live.loop.tasksRun ? std::chrono::duration<double, std::milli>(live.loop.totalTaskTime).count() /
                                                 static_cast<double>(live.loop.tasksRun)
                                           : 0;
    // Judged by the longest single task, since one long task is enough to hold up the owner's
    // thread; a low mean does not make up for it.
    line("owner's work per event at 50 audio events a second",
         fixed(mean, 3) + " ms mean, " + fixed(longest, 3) + " ms at most over " +
             numbers::integer(static_cast<std::int64_t>(live.loop.tasksRun)) + " tasks (audio and levels)",
         longest <= 1, "1 ms");
}

// The first round stops the conversation that is already running; later rounds start a new one. A
// failed start or a device that does not run ends the rounds early, and the figures then cover
// those completed.
void stopping(LiveSession& live) {
    std::vector<double> calls, closed, silent;
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && !live.start()) break;
        // The device runs a few buffers first: stopping before its first one would time nothing.
        const std::size_t before = live.buffers();
        if (!live.loop.runUntil([&] { return live.buffers() >= before + 5; })) break;
        // All three figures count from this moment: the return of the call, the end of the
        // connection and the last audio buffer.
        const auto start = SteadyClock::now();
        live.session->stop();
        calls.push_back(ms(SteadyClock::now() - start));
        live.server.waitForEnd();
        closed.push_back(ms(SteadyClock::now() - start));
        // The audio has stopped when the device is called no more.
        while (SteadyClock::now() - live.lastBuffer() < 100ms) std::this_thread::sleep_for(5ms);
        // If the last buffer came 4 ms before the stop, the difference is -4 and is recorded as 0.
        silent.push_back(std::max(0.0, ms(live.lastBuffer() - start)));  // none after stop: 0
    }
    // This list is filled last in a round, so one entry here means that the other two have theirs,
    // and the maxima below have something to point at.
    if (silent.empty()) {
        line("stop", "no conversation ran", false, "200 ms");
        return;
    }
    // The call's own times can be left out: the connection's time is read later from the same
    // start, so it is never smaller.
    const double worst = std::max(*std::max_element(closed.begin(), closed.end()), *std::max_element(silent.begin(), silent.end()));
    line("stop", fixed(percentile(calls, 0.5), 2) + " ms on the owner's thread, connection closed after " +
                     fixed(percentile(closed, 0.5)) + " ms, last audio buffer " + fixed(percentile(silent, 0.5)) +
                     " ms after (medians; worst " + fixed(worst) + " ms)",
         worst <= 200, "200 ms");
}

}  // namespace

// The first four measurements build what they need themselves. The last three share one
// conversation, and stopping has to come last because it ends it. The exit status is 1 only when
// that conversation cannot start; main returns 0 whether or not the limits are met.
int main() {
    captureCallback(48000);
    captureCallback(44100);
    echoReturnLoss();
    flushToSilence();
    LiveSession live;
    if (!live.start()) {
        std::cerr << "The voice session did not start against the fake service.\n";
        return 1;
    }
    captureToSocket(live);
    workPerEvent(live);
    stopping(live);
    return 0;
}
