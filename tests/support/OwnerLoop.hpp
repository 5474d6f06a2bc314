#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "tests/support/Patience.hpp"

namespace zelt::test {

// The owner's thread of a voice session (the application's main thread) for the tests and
// benchmarks: tasks posted from any thread run on the thread that waits in `runUntil`, in the
// order they were posted.
class OwnerLoop final {
public:
    void post(std::function<void()> task);
    // Runs posted tasks until `done` holds; false after `limit`. `done` is looked at after
    // every task and at least every 5 ms.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = patience);

    // How long the tasks run so far took: the longest and the total, and how many ran.
    std::chrono::nanoseconds longestTask{0};
    std::chrono::nanoseconds totalTaskTime{0};
    std::size_t tasksRun = 0;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace zelt::test
