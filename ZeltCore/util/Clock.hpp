#pragma once

#include <chrono>
#include <functional>

namespace zelt {

using Instant = std::chrono::system_clock::time_point;

// Where "now" comes from. Everything that reads the time takes one, so tests can fix it.
using Clock = std::function<Instant()>;

// The machine's wall clock.
const Clock& systemClock();

}  // namespace zelt
