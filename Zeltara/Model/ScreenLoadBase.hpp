#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Model/ReadContext.hpp"

namespace zelt {
class Library;
class LibrarySession;
}  // namespace zelt

namespace zeltara {

class AppModel;

// What every screen load shares, whatever it reads (ScreenLoad is the typed half): when to
// load, which load is the newest, and the read itself. Lives on the main thread; only `read`
// runs on a worker, with everything it needs in its Source.
class ScreenLoadBase : public QObject {
public:
    // Whether the owner is on screen now.
    using Shown = std::function<bool()>;

    // Watches the owner's Show events and the model's `revision`, `session` and `isOpening`.
    // Without `shown`, an owner with a "visible" property (any widget) is shown while it is
    // visible; any other owner counts as always shown.
    ScreenLoadBase(AppModel& model, QObject& owner, Shown shown);
    // A load still running is superseded (its Stop requested, its connection interrupted).
    ~ScreenLoadBase() override;

    // The owner's own key changed: loads again now when shown, otherwise when next shown.
    void invalidate();
    // Drops the running load and wants none (the owner shows nothing to load for).
    void cancel();

    // A load runs whose result will be applied.
    bool isLoading() const { return static_cast<bool>(running_); }
    // The shown data are older than the library (or none was loaded yet); the next show loads.
    bool isStale() const { return stale_; }
    // Loads started so far (tests count them).
    std::uint64_t loadsStarted() const { return started_; }

protected:
    // Where a load reads: the session's pool, or without a session (a library set by hand)
    // that library; the Stop of this load; the clock's instant.
    struct Source {
        std::shared_ptr<zelt::LibrarySession> session;
        std::shared_ptr<zelt::Library> library;
        std::stop_token stop;
        zelt::Date now;
    };

    // Worker thread: runs `body` with a leased library. A read failure that escapes it goes
    // to `failures`. False when the load was superseded: its Stop was requested, it was
    // interrupted, or it gave up waiting for a free connection.
    static bool read(const Source& source, const std::function<void(const ReadContext&)>& body,
                     zelt::ReadFailures& failures);
    // Main thread, when a load comes back: true when its result is to be applied (the newest
    // load, not superseded); then the failures are logged.
    bool finished(std::uint64_t generation, bool completed, const zelt::ReadFailures& failures);

    // The typed half: starts the load of `generation`; applies an empty result.
    virtual void startJob(std::uint64_t generation, Source source) = 0;
    virtual void applyNothing() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void request();
    void start();
    void supersede();

    AppModel& model_;
    QObject& owner_;
    Shown shown_;
    std::shared_ptr<std::stop_source> running_;
    std::uint64_t generation_ = 0;
    std::uint64_t started_ = 0;
    bool stale_ = true;
    bool waitingForOpen_ = false;
};

}  // namespace zeltara
