#pragma once

#include <cstdint>
#include <vector>

namespace zelt {

// An 8-bit grey picture: one byte per pixel, rows of exactly `width` bytes from the top.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const GreyImage&) const = default;
};

}  // namespace zelt
