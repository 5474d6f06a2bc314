#pragma once

#include <array>

#include "Zeltara/Shared/Color.hpp"

namespace zeltara::SeriesColor {

// Values read from documents (and the measurement logs).
inline constexpr Color documents{0x2A78D6, 0x3987E5};
// Apple Health values.
inline constexpr Color appleHealth{0xEB6834, 0xD95926};
// A second series beside the main one (diastolic pressure, a compared measurement).
inline constexpr Color secondary{0x1BAF7A, 0x199E70};
// Readings that their document flags.
inline constexpr Color flagged{0xD03B3B, 0xE66767};
// The reference range: the same green in both appearances.
inline constexpr Color reference{0x0CA30C, 0x0CA30C};

// The colours of the assistant's charts, in the order series take them.
inline constexpr std::array<Color, 6> palette = {documents,           appleHealth,         secondary,
                                                 Color{0xEDA100, 0xC98500}, Color{0xE87BA4, 0xD55181},
                                                 Color{0x6250D6, 0x9085E9}};

}  // namespace zeltara::SeriesColor
