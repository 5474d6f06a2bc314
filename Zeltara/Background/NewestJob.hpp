#pragma once

// A background job of which only the newest request counts: a view that decodes the file it
// shows now, a check of the key typed last, a scan of the folder chosen last.
//
//   NewestJob preview_{this};
//   preview_.run([path](std::stop_token stop) { return decode(path, stop); },
//                [this](QImage image) { show(std::move(image)); });
//
// Each run supersedes the one before: the earlier request's Stop is requested (its work ends
// early where it looks at the token) and its result is dropped, so an older answer never
// replaces a newer one. `cancel` supersedes without a new request.
//
// Threads: made, used and destroyed on the main thread. The work runs on the pool with what it
// captured by value and its stop token; the request counter is shared with the hand-over only
// through the main thread (a shared pointer keeps it for results that arrive after the job).

#include <QObject>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {

class NewestJob final {
public:
    explicit NewestJob(QObject* owner, JobPriority priority = JobPriority::normal)
        : owner_(owner), priority_(priority) {}
    NewestJob(const NewestJob&) = delete;
    NewestJob& operator=(const NewestJob&) = delete;
    // A request still running is superseded.
    ~NewestJob() { cancel(); }

    // Starts `work` (called with a stop token, or with nothing) and hands its result to `done`
    // unless a newer request, a cancel or the owner's end came first.
    template <class Work, class Done>
    void run(Work work, Done done) {
        runOn(*QThreadPool::globalInstance(), std::move(work), std::move(done));
    }
    // The same on another pool (the picture decodes).
    template <class Work, class Done>
    void runOn(QThreadPool& pool, Work work, Done done) {
        supersede();
        const std::uint64_t request = ++state_->request;
        auto stop = std::make_shared<std::stop_source>();
        state_->running = stop;
        runInBackgroundOn(
            pool, owner_,
            [work = std::move(work), token = stop->get_token()]() mutable {
                if constexpr (std::is_invocable_v<Work&, std::stop_token>)
                    return work(token);
                else
                    return work();
            },
            [state = state_, request, done = std::move(done)](auto result) mutable {
                if (state->request != request) return;  // a newer request, or a cancel, came since
                state->running.reset();
                done(std::move(result));
            },
            priority_);
    }

    // A request runs whose result will be handed over.
    bool isRunning() const { return static_cast<bool>(state_->running); }

    // Drops the running request, if any: its Stop is requested and its result never handed over.
    void cancel() {
        supersede();
        ++state_->request;
    }

private:
    struct State {
        std::uint64_t request = 0;
        std::shared_ptr<std::stop_source> running;
    };

    void supersede() {
        if (state_->running) state_->running->request_stop();
        state_->running.reset();
    }

    QObject* owner_;
    JobPriority priority_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zeltara
