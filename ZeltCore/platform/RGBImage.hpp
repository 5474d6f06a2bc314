#pragma once

#include <cstdint>
#include <vector>

namespace zelt {

// A decoded picture: 8-bit sRGB, three bytes per pixel, rows packed without padding.
struct RGBImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const RGBImage&) const = default;
};

}  // namespace zelt
