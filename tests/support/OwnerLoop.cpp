/*
 * Hands tasks from posting threads to the thread inside runUntil through a queue guarded by
 * mutex_, and times each task as it runs.
 */
#include "tests/support/OwnerLoop.hpp"

#include <algorithm>

namespace zelt::test {

void OwnerLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

bool OwnerLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (done()) return true;
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // Conditions that depend on other threads (a fake server's inbox) are looked at
            // again at least every few milliseconds.
            const auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(5));
            if (!posted_.wait_until(lock, until, [&] { return !tasks_.empty(); })) {
                // At the deadline `done` gets one last look, since its condition may have come
                // true during the wait.
                if (Clock::now() >= deadline) return done();
                continue;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        const auto start = Clock::now();
        // Runs with the mutex released, so a task may itself call post without deadlocking.
        task();
        const auto took = Clock::now() - start;
        longestTask = std::max(longestTask, std::chrono::duration_cast<std::chrono::nanoseconds>(took));
        totalTaskTime += took;
        ++tasksRun;
    }
}

}  // namespace zelt::test
