/*
 * Feeds a queue of tasks to one thread, started by the first `post`; `run` executes each task
 * outside the lock, so posting does not wait for a running task.
 */
#include "ZeltCore/util/SerialWorker.hpp"

#include "ZeltCore/util/Cancelled.hpp"

namespace zelt {

SerialWorker::~SerialWorker() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

void SerialWorker::post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    wakeUp_.notify_one();
}

void SerialWorker::run(std::stop_token stop) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // After a stop request this still returns true while tasks are queued, so they run
            // with a stopped token before the thread ends.
            if (!wakeUp_.wait(lock, stop, [this] { return !tasks_.empty(); })) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task(stop);
        } catch (const Cancelled&) {
            // A task ended by the Stop of the destructor; escaping here would end the process.
        }
    }
}

}  // namespace zelt
