#include "ZeltCore/processing/UprightPixels.hpp"

#include <vips/vips.h>

#include <cstddef>

#include "ZeltCore/platform/VipsInline.hpp"

namespace zelt {

namespace {

// Where row `y` of the stored picture begins in the upright one, and how far apart (in
// pixels) its neighbouring pixels land there. The EXIF orientations: 2 mirrors left to right,
// 3 turns half round, 4 mirrors top to bottom, 5 mirrors along the main diagonal, 6 turns a
// quarter clockwise, 7 mirrors along the other diagonal, 8 turns a quarter anticlockwise.
struct RowPlacement {
    std::ptrdiff_t start = 0;
    std::ptrdiff_t step = 1;
};

RowPlacement place(int orientation, std::ptrdiff_t y, std::ptrdiff_t width, std::ptrdiff_t height) {
    const std::ptrdiff_t across = UprightPixels::turns(orientation) ? height : width;  // the upright width
    switch (orientation) {
    case 2:
        return {y * across + width - 1, -1};
    case 3:
        return {(height - 1 - y) * across + width - 1, -1};
    case 4:
        return {(height - 1 - y) * across, 1};
    case 5:
        return {y, across};
    case 6:
        return {height - 1 - y, across};
    case 7:
        return {(width - 1) * across + height - 1 - y, -across};
    case 8:
        return {(width - 1) * across + y, -across};
    default:
        return {y * across, 1};
    }
}

// One stored row of `Bands` bytes per pixel into pixels of `Size` bytes `step` apart, red at
// `Red` (0 or 2), transparency laid on white.
template <int Bands, int Size, int Red>
void placeRow(const std::uint8_t* in, std::ptrdiff_t width, std::uint8_t* out, std::ptrdiff_t at, std::ptrdiff_t step) {
    for (std::ptrdiff_t x = 0; x < width; ++x, in += Bands, at += step) {
        std::uint8_t* to = out + at;
        if constexpr (Bands == 3) {
            to[Red] = in[0];
            to[1] = in[1];
            to[2 - Red] = in[2];
        } else {
            // c × a + 255 × (255 − a), over 255, rounded down.
            const unsigned alpha = in[3];
            const unsigned white = 255 * (255 - alpha);
            to[Red] = static_cast<std::uint8_t>((in[0] * alpha + white) / 255);
            to[1] = static_cast<std::uint8_t>((in[1] * alpha + white) / 255);
            to[2 - Red] = static_cast<std::uint8_t>((in[2] * alpha + white) / 255);
        }
        if constexpr (Size == 4) to[3] = 255;
    }
}

template <int Bands, int Size, int Red>
bool readAs(VipsImage* picture, int orientation, std::uint8_t* out) {
    const std::ptrdiff_t width = vips_image_get_width(picture);
    const std::ptrdiff_t height = vips_image_get_height(picture);
    // Each tile lands in pixels of its own, so tiles may be read on several threads at once.
    const auto take = [&](const vips::Tile& tile) {
        for (int row = 0; row < tile.height; ++row) {
            const RowPlacement placement = place(orientation, tile.top + row, width, height);
            placeRow<Bands, Size, Red>(tile.pixels + static_cast<std::size_t>(row) * tile.stride, tile.width, out,
                                       (placement.start + tile.left * placement.step) * Size, placement.step * Size);
        }
        return true;
    };
    return vips::readTiles(picture, take, vips::threadsFor(static_cast<int>(height)));
}

}  // namespace

bool UprightPixels::read(VipsImage* picture, int orientation, Layout layout, std::uint8_t* out) {
    if (vips_image_get_format(picture) != VIPS_FORMAT_UCHAR) return false;
    const int bands = vips_image_get_bands(picture);
    if (bands == 3) {
        return layout == Layout::rgb ? readAs<3, 3, 0>(picture, orientation, out)
                                     : readAs<3, 4, 2>(picture, orientation, out);
    }
    if (bands == 4) {
        return layout == Layout::rgb ? readAs<4, 3, 0>(picture, orientation, out)
                                     : readAs<4, 4, 2>(picture, orientation, out);
    }
    return false;
}

}  // namespace zelt
