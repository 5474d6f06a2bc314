#pragma once

// In a debug build, logs every turn of the main thread's event loop that holds it longer than
// `limit`, with the event that took longest in it, so that a blocking call on the GUI thread
// shows itself in the program's output and in the screens' tests. A release build watches
// nothing.
//
// A turn runs from the first event the loop delivers after a wait to its next wait (the event
// dispatcher's `aboutToBlock`); the time of each event is what passes until the next one of the
// same turn starts, nested events included.
//
// Threads: made, used and destroyed on the main thread; it watches that thread only.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace zeltara {

class GuiWatchdog final : public QObject {
public:
    static constexpr std::chrono::milliseconds limit{100};
    using Log = std::function<void(const std::string& line)>;

    static constexpr bool enabled() {
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }

    // Watches the loop of the thread it is made on; `log` gets one line per long turn (none:
    // standard error). `inEveryBuild` watches in a release build too (benchmarks).
    explicit GuiWatchdog(Log log = {}, QObject* parent = nullptr, bool inEveryBuild = false)
        : QObject(parent), log_(std::move(log)) {
        if (!log_) log_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        if (!enabled() && !inEveryBuild) return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !QCoreApplication::instance()) return;
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { end(); });
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~GuiWatchdog() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

    // Long turns seen so far, and the longest turn (tests and benchmarks read them).
    int longTurns() const { return longTurns_; }
    std::chrono::milliseconds longest() const { return longest_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!turn_.isValid()) begin();
        noteEvent();
        current_ = event->type();
        eventStart_ = turn_.elapsed();
        return false;
    }

private:
    void begin() {
        turn_.start();
        slowest_ = QEvent::None;
        slowestTime_ = 0;
        current_ = QEvent::None;
        eventStart_ = 0;
    }

    void noteEvent() {
        if (current_ == QEvent::None) return;
        const qint64 spent = turn_.elapsed() - eventStart_;
        if (spent > slowestTime_) {
            slowestTime_ = spent;
            slowest_ = current_;
        }
    }

    void end() {
        if (!turn_.isValid()) return;
        noteEvent();
        const std::chrono::milliseconds held(turn_.elapsed());
        turn_.invalidate();
        if (held > longest_) longest_ = held;
        if (held <= limit) return;
        ++longTurns_;
        const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(slowest_);
        log_("GUI thread held for " + std::to_string(held.count()) + " ms; slowest event: " +
             (name ? name : std::to_string(int(slowest_))) + " (" + std::to_string(slowestTime_) + " ms)");
    }

    Log log_;
    QElapsedTimer turn_;
    QEvent::Type current_ = QEvent::None;
    QEvent::Type slowest_ = QEvent::None;
    qint64 eventStart_ = 0;
    qint64 slowestTime_ = 0;
    int longTurns_ = 0;
    std::chrono::milliseconds longest_{0};
};

}  // namespace zeltara
