/*
 * Supplies the default time source, a callable that reads the system clock.
 */
#include "ZeltCore/util/Clock.hpp"

namespace zelt {

const Clock& systemClock() {
    static const Clock clock = [] { return std::chrono::system_clock::now(); };
    return clock;
}

}  // namespace zelt
