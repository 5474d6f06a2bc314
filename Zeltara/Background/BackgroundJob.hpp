#pragma once

// The one way the application runs work off the GUI thread: a job on the global thread pool
// (the screens' picture decodes on a pool of their own, PicturePool.hpp) whose result comes back
// to the main thread by a queued call.
//
// The pool has as many threads as the process may use cores, and the screens' loads,
// thumbnails and searches need them at once. Long work (an import, a scan, one document of a
// processing run, a backup) would hold one for minutes, so it runs as a long job: while it
// runs, the pool may start one thread more than its limit, and the other jobs keep every thread
// they had. A long job is still a job of the global pool, so whoever waits for the pool (the
// program's end, the tests) waits for it too.
//
// Threads: `work` runs on a pool thread with only what it captured by value; `done` and the
// steps of onMainThread run on the main thread. Nothing here is shared between threads but the
// result, which is handed over once.

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

#include "ZeltCore/util/Cancelled.hpp"

namespace zeltara {

// Which waiting job the pool starts first when all its threads are busy: what the user looks at
// now before what may be shown later.
enum class JobPriority : int {
    background = -1,  // prewarming, later pages, thumbnails off screen
    normal = 0,
    visible = 1,  // the picture or text on screen now
};

// Runs `work` on the global thread pool and hands its result to `done` on the main thread by a
// queued call. `done` is dropped when `owner` is gone by then. `work` gets everything it needs by
// value and never touches the owner. It must not throw, except Cancelled for a Stop: that ends
// the job without `done` (a job that has to report its Stop catches Cancelled itself). Work that
// returns nothing hands over nothing: `done` is then called without arguments.
template <class Work, class Done>
void runInBackgroundOn(QThreadPool& pool, QObject* owner, Work work, Done done, JobPriority priority = JobPriority::normal);

template <class Work, class Done>
void runInBackground(QObject* owner, Work work, Done done, JobPriority priority = JobPriority::normal) {
    runInBackgroundOn(*QThreadPool::globalInstance(), owner, std::move(work), std::move(done), priority);
}

// As runInBackground, on another pool than the global one (the picture decodes: PicturePool.hpp).
template <class Work, class Done>
void runInBackgroundOn(QThreadPool& pool, QObject* owner, Work work, Done done, JobPriority priority) {
    QPointer<QObject> guard(owner);
    pool.start(
        [work = std::move(work), done = std::move(done), guard]() mutable {
            using Result = std::invoke_result_t<Work&>;
            std::shared_ptr<Result> result;
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    result = std::make_shared<Result>(work());
            } catch (const zelt::Cancelled&) {
                return;  // escaping a pool thread would end the process
            }
            QCoreApplication* application = QCoreApplication::instance();
            if (!application) return;  // the program is ending
            // Posted to the application object, which outlives every owner, and checked there.
            QMetaObject::invokeMethod(
                application,
                [done = std::move(done), result, guard]() mutable {
                    if (!guard) return;
                    if constexpr (std::is_void_v<Result>)
                        done();
                    else
                        done(std::move(*result));
                },
                Qt::QueuedConnection);
        },
        static_cast<int>(priority));
}

// As runInBackground, for work that may take long (seconds to minutes): it does not count
// against the pool's threads while it runs. Started before waiting jobs of lower priority.
template <class Work, class Done>
void runLongInBackground(QObject* owner, Work work, Done done) {
    runInBackground(
        owner,
        [work = std::move(work)]() mutable {
            // The pool's own way for a job that holds its thread a long time: its place is given
            // back while it runs, and taken again on every way out.
            QThreadPool* pool = QThreadPool::globalInstance();
            pool->releaseThread();
            struct TakeBack {
                QThreadPool* pool;
                ~TakeBack() { pool->reserveThread(); }
            } takeBack{pool};
            return work();
        },
        std::move(done), JobPriority::visible);
}

// Hands `step` (called with the owner) to the main thread by a queued call, in the order sent,
// unless the owner is gone by then. For a job's progress, from whatever thread reports it.
template <class Owner, class Step>
void onMainThread(const QPointer<Owner>& owner, Step step) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner, step = std::move(step)]() mutable {
            if (owner) step(*owner);
        },
        Qt::QueuedConnection);
}

}  // namespace zeltara
