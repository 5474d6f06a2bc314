#pragma once

#include <cstdint>
#include <memory>

namespace zelt {

// A picture decoded for showing on screen: four bytes per pixel in the order blue, green, red,
// 255 (on a little-endian machine one 0xffRRGGBB word, the 32-bit layout that toolkits paint
// without converting), rows packed without padding. `pictureWidth` × `pictureHeight` is the
// frame's own size, turned by its stored orientation, which `width` × `height` may be reduced from.
struct ScreenImage {
    int width = 0;
    int height = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::shared_ptr<const std::uint8_t> pixels;  // width × height × 4 bytes

    bool operator==(const ScreenImage&) const = default;
};

}  // namespace zelt
