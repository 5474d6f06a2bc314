#pragma once

#include <cstdint>

namespace zeltara {

enum class Appearance { light, dark };

// A colour that follows the window's appearance: two opaque sRGB values written 0xRRGGBB
// (the top byte is ignored). Resolved each time it is drawn, so a change of appearance
// recolours without rebuilding anything.
struct Color {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;

    constexpr Color() = default;
    constexpr Color(std::uint32_t light, std::uint32_t dark) : light(light & 0xFFFFFF), dark(dark & 0xFFFFFF) {}

    // The dark value for the dark appearance; the light value otherwise.
    constexpr std::uint32_t rgb(Appearance appearance) const {
        return appearance == Appearance::dark ? dark : light;
    }

    bool operator==(const Color&) const = default;
};

}  // namespace zeltara
