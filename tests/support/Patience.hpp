#pragma once

// How long a test waits for what it expects before it fails: one limit for every wait helper.
//
// The limit only tells a hang from slow work; a wait that succeeds returns as soon as its
// condition holds, so the limit costs a passing test nothing. It has to cover the slowest
// machine the suite runs on: a sanitized build on two cores shared with other test processes,
// where work that takes a fraction of a second alone takes many seconds (one PDF's processing
// run took up to 18 s there), so a shorter limit fails tests by speed alone.

#include <chrono>

namespace zelt::test {

inline constexpr std::chrono::milliseconds patience = std::chrono::seconds(60);

}  // namespace zelt::test
