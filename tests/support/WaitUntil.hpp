#pragma once

// Waiting in tests of the application: on a condition, never for a fixed time.

#include <chrono>
#include <functional>

namespace zelt::test {

// Runs the Qt event loop (and lets the thread pool's jobs finish their hand-over) until `done`
// holds or `limit` passes; returns whether it held. The limit is generous for slow, sanitized
// builds: a condition that holds returns as soon as it does.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Until every job of the thread pool has ended and every result it handed to the main thread has
// been delivered: after it, nothing late can land. No job may be held then.
void drainJobs();

}  // namespace zelt::test
