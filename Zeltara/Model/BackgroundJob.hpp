#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

#include "ZeltCore/util/Cancelled.hpp"

namespace zeltara {

// Runs `work` on the global thread pool and hands its result to `done` on the main thread by a
// queued call. `done` is dropped when `owner` is gone by then. `work` gets everything it needs by
// value and never touches the owner. It must not throw, except Cancelled for a Stop: that ends
// the job without `done` (a job that has to report its Stop catches Cancelled itself).
template <class Work, class Done>
void runInBackground(QObject* owner, Work work, Done done) {
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done), guard]() mutable {
        using Result = std::invoke_result_t<Work&>;
        std::shared_ptr<Result> result;
        try {
            result = std::make_shared<Result>(work());
        } catch (const zelt::Cancelled&) {
            return;  // escaping a pool thread would end the process
        }
        // Posted to the application object, which outlives every owner, and checked there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done = std::move(done), result, guard]() mutable {
                if (guard) done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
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
