#include "tests/support/WaitUntil.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include "Zeltara/Background/PicturePool.hpp"

namespace zelt::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThreadPool::globalInstance()->waitForDone(2);
    }
    return true;
}

void drainJobs() {
    QThreadPool* pool = QThreadPool::globalInstance();
    QThreadPool& pictures = zeltara::picturePool();
    // A result handed over may start the next job (a reload's second half); so until both are
    // quiet.
    do {
        pool->waitForDone();
        pictures.waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (pool->activeThreadCount() > 0 || pictures.activeThreadCount() > 0);
}

}  // namespace zelt::test
