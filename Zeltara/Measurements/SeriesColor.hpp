#pragma once

#include "Zeltara/Measurements/Color.hpp"

namespace zeltara::SeriesColor {

// Values read from documents (and the measurement logs).
inline constexpr Color documents{0x2A78D6, 0x3987E5};
// Apple Health values.
inline constexpr Color appleHealth{0xEB6834, 0xD95926};

}  // namespace zeltara::SeriesColor
