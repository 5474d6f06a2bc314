#pragma once

// Waiting in tests of the application: on a condition, never for a fixed time.

#include <chrono>
#include <functional>

#include "tests/support/Patience.hpp"

namespace zelt::test {

// Runs the Qt event loop (and lets the thread pool's jobs finish their hand-over) until `done`
// holds or `limit` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = patience);

// Until every job of the thread pools (the global one and the pictures') has ended and every result it handed to the main thread has
// been delivered: after it, nothing late can land. No job may be held then.
void drainJobs();

}  // namespace zelt::test
