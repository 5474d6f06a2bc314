#include "Zeltara/Shared/SystemColor.hpp"

#include <array>
#include <cstddef>

namespace zeltara {
namespace {

// In the order of SystemColor. The accent is the documents' series blue, and red, orange and
// green are of the same muted family as the series colours, so that chips, charts and the
// selection agree.
constexpr std::array<Color, 23> systemColors = {
    Color{0x2A78D6, 0x3987E5},  // accent
    Color{0xD93025, 0xF2665A},  // red
    Color{0xE8840C, 0xF5A04A},  // orange
    Color{0x2E9E48, 0x4CC26A},  // green
    Color{0x2A6FDB, 0x5A94F0},  // blue
    Color{0xE6B400, 0xF0C83C},  // yellow
    Color{0x30B0C7, 0x40C8E0},  // teal
    Color{0x8E44C8, 0xB57BE8},  // purple
    Color{0x1D1D1F, 0xECECEE},  // text
    Color{0x6E6E73, 0x9B9BA1},  // secondary text
    Color{0xA1A1A6, 0x6A6A70},  // tertiary text
    Color{0xF6F6F6, 0x1E1E20},  // window background
    Color{0xFFFFFF, 0x2B2B2E},  // secondary background
    Color{0xD5D5D5, 0x3A3A3C},  // separator
    Color{0xE8E8EA, 0x2B2B2E},  // sidebar
    Color{0xF4F4F5, 0x2A2A2D},  // bar background
    Color{0xFFFFFF, 0x232326},  // content background
    Color{0xF4F4F5, 0x2A2A2D},  // alternate content background
    Color{0xFFFFFF, 0x3A3A3D},  // control background
    Color{0xFFFFFF, 0x4A4A4D},  // light shade
    Color{0xE3E3E3, 0x3A3A3D},  // midlight shade
    Color{0xC8C8C8, 0x2C2C2F},  // mid shade
    Color{0xA0A0A0, 0x151517},  // dark shade
};
static_assert(systemColors.size() == static_cast<std::size_t>(SystemColor::darkShade) + 1, "one pair per SystemColor");

}  // namespace

Color systemColor(SystemColor color) { return systemColors[static_cast<std::size_t>(color)]; }

}  // namespace zeltara
