#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace zeltara {

// Runs `work` on the global thread pool and hands its result to `done` on the main thread by a
// queued call. `done` is dropped when `owner` is gone by then. `work` must not throw; it gets
// everything it needs by value and never touches the owner.
template <class Work, class Done>
void runInBackground(QObject* owner, Work work, Done done) {
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done), guard]() mutable {
        using Result = std::invoke_result_t<Work&>;
        auto result = std::make_shared<Result>(work());
        // Posted to the application object, which outlives every owner, and checked there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done = std::move(done), result, guard]() mutable {
                if (guard) done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace zeltara
