// The voice conversation as the application runs it: the Ask screen with its voice bar, the
// conversation model on the main thread, the fake realtime service and the null sound device
// paced in real time. Printed beside their limits:
//   - the main thread's work per event while 50 audio events a second arrive, with the levels
//     the engine reports and the bar's repaints (limit 1 ms for each event's task);
//   - stopVoice: the call on the main thread, and until the connection has closed (limit 200 ms).
//
//   zelt_ask_voice_bench

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "ZeltCore/audio/NullAudioBackend.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Ask/AskScreen.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "tests/model/ModelHarness.hpp"
#include "bench/LimitFigures.hpp"
#include "tests/support/FakeRealtimeServer.hpp"
#include "tests/support/SyntheticSpeech.hpp"

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

using zelt::bench::limitLine;
using zelt::bench::percentile;

namespace {

// Times every event the main thread handles, by kind: posted tasks (the conversation's
// reports) and everything else (repaints, timers).
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing) return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const auto start = SteadyClock::now();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        // Events sent from inside another are in the outer one's time already.
        if (depth_ == 0) {
            const double took = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
            (type == QEvent::MetaCall ? tasks : other).push_back(took);
        }
        return handled;
    }

    bool timing = false;
    std::vector<double> tasks;
    std::vector<double> other;

private:
    int depth_ = 0;
};

std::string fixed(double value, int decimals) { return zelt::numbers::fixed(value, decimals); }

bool opened(zelt::test::FakeRealtimeServer& server, zeltara::ChatModel& chat, int connections) {
    if (!zeltara::test::waitUntil([&] { return server.connections() > connections; })) return false;
    const std::size_t updates = server.receivedOfType("session.update").size();
    server.send({{"type", "session.created"}});
    if (!zeltara::test::waitUntil([&] { return server.receivedOfType("session.update").size() > updates; }))
        return false;
    server.send({{"type", "session.updated"}});
    return zeltara::test::waitUntil([&] { return chat.voiceState() == zelt::VoiceState::listening; });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    zelt::test::FakeRealtimeServer server;
    zeltara::test::Harness harness;
    zeltara::ChatModel::Options options;
    options.voice.client = {.baseURL = server.baseURL()};
    options.audioBackend = [] {
        // A microphone that hears speech, so the levels move and the bar repaints.
        auto speech = std::make_shared<std::vector<float>>(zelt::test::syntheticSpeech(48000, 2));
        auto at = std::make_shared<std::size_t>(0);
        zelt::NullAudioBackend::Options audio{.input = true};
        audio.source = [speech, at](float* in, std::size_t frames) {
            for (std::size_t i = 0; i < frames; ++i) in[i] = (*speech)[(*at + i) % speech->size()];
            *at += frames;
        };
        return std::make_unique<zelt::NullAudioBackend>(audio);
    };
    auto chat = std::make_shared<zeltara::ChatModel>(std::move(options));
    harness.env.conversation = chat;
    harness.settings.openaiAPIKey = "sk-bench";
    harness.startAndSettle();
    harness.model->selection = zeltara::SidebarItem::ask;
    zeltara::AskScreen screen(*harness.model, *chat);
    screen.resize(1280, 800);
    screen.show();

    chat->startVoice();
    if (!opened(server, *chat, 0)) {
        std::cerr << "The voice conversation did not start against the fake service.\n";
        return 1;
    }

    // 3 s of the assistant's audio in 20 ms deltas, 50 a second, while the microphone's levels
    // arrive as well.
    const std::string chunk = zelt::base64Encode(zelt::test::pcm16(zelt::test::tone(24000, 0.02)));
    std::atomic<bool> sent{false};
    application.timing = true;
    std::thread sender([&] {
        auto next = SteadyClock::now();
        for (int i = 0; i < 150; ++i) {
            server.send({{"type", "response.output_audio.delta"}, {"item_id", "a"}, {"delta", chunk}});
            next += 20ms;
            std::this_thread::sleep_until(next);
        }
        sent = true;
    });
    zeltara::test::waitUntil([&] { return sent.load(); }, 10s);
    sender.join();
    zeltara::test::spin(200ms);
    application.timing = false;
    const auto& tasks = application.tasks;
    const double longest = tasks.empty() ? 0 : *std::max_element(tasks.begin(), tasks.end());
    double total = 0;
    for (double t : tasks) total += t;
    double others = 0;
    for (double t : application.other) others += t;
    const auto& other = application.other;
    const double slowestOther = other.empty() ? 0 : *std::max_element(other.begin(), other.end());
    limitLine("main thread's work per event at 50 audio events a second",
              fixed(tasks.empty() ? 0 : total / double(tasks.size()), 3) + " ms mean, " +
                  fixed(percentile(tasks, 0.99), 3) + " ms at the 99th percentile, " + fixed(longest, 3) +
                  " ms at most over " + zelt::numbers::integer(std::int64_t(tasks.size())) +
                  " events (audio and levels); besides, repaints and timers took " + fixed(others, 1) +
                  " ms in 3.2 s, " + zelt::numbers::integer(std::int64_t(other.size())) + " events of at most " +
                  fixed(slowestOther, 2) + " ms",
              longest <= 1, "1 ms");

    std::vector<double> calls, closed;
    for (int round = 0; round < 5; ++round) {
        if (round > 0) {
            const int connections = server.connections();
            chat->startVoice();
            if (!opened(server, *chat, connections)) break;
        }
        zeltara::test::spin(100ms);
        const auto start = SteadyClock::now();
        chat->stopVoice();
        calls.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        server.waitForEnd();
        closed.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    }
    if (closed.empty()) {
        limitLine("stopVoice", "no conversation ran", false, "200 ms");
        return 1;
    }
    const double worst =
        std::max(*std::max_element(calls.begin(), calls.end()), *std::max_element(closed.begin(), closed.end()));
    limitLine("stopVoice",
              fixed(percentile(calls, 0.5), 2) + " ms on the main thread, connection closed after " +
                  fixed(percentile(closed, 0.5), 1) + " ms (medians of " +
                  zelt::numbers::integer(std::int64_t(closed.size())) + "; worst " + fixed(worst, 1) + " ms)",
              worst <= 200, "200 ms");
    return 0;
}
