#pragma once

// Requests a stop once a program under test has started, so that the stop lands while it runs:
// a stop made after a fixed time may come before the program began, and the test then sees a
// stop of something that never ran. The program says it started by writing a marker file (a
// script begins with `startLine()`).
//
// Threads: a thread of its own watches for the marker and requests the stop; after the
// patience (tests/support/Patience.hpp) it requests the stop anyway, so a fault cannot hang the
// test. The destructor ends and joins that thread.

#include <atomic>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>

namespace zelt::test {

class StopOnceStarted final {
public:
    StopOnceStarted(std::filesystem::path marker, std::stop_source stop);

    // A shell line that writes the marker.
    std::string startLine() const;
    // Whether the marker was there when the stop was requested.
    bool sawStart() const { return sawStart_; }

private:
    std::filesystem::path marker_;
    std::atomic<bool> sawStart_{false};
    std::jthread watcher_;
};

}  // namespace zelt::test
