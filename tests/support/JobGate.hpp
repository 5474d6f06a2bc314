#pragma once

// Holds background jobs of a test until the test lets them go.
//
// Threads: `wait` runs on worker threads, everything else on the test's thread; the one flag is
// atomic.

#include <atomic>

namespace zelt::test {

class JobGate final {
public:
    JobGate() = default;
    JobGate(const JobGate&) = delete;
    JobGate& operator=(const JobGate&) = delete;
    // Opens, then waits until every job of the thread pool has ended and handed its result
    // over: a failed assertion neither leaves a pool thread held nor a job reading a gate that
    // is gone.
    ~JobGate();

    void open();
    // Worker thread: returns once the gate is open.
    void wait() const;

private:
    std::atomic<bool> open_{false};
};

}  // namespace zelt::test
