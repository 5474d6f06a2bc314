#include "tests/support/WaitUntil.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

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

}  // namespace zelt::test
