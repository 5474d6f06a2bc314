#pragma once

// Reads a picture of three 8-bit sRGB bands, or four with transparency, through libvips a tile
// at a time (vips::readTiles, on threads of Zelt's own) into memory of the caller's, turned
// upright by the EXIF orientation stored with it and laid on white. libvips would turn a
// picture read in sequence only after copying it whole through its thread pool, with the
// decoder in the pipeline; turning each tile as it is written here keeps the decoding off that
// pool. Stateless; may run on any thread.

#include <cstdint>

typedef struct _VipsImage VipsImage;

namespace zelt {

class UprightPixels final {
public:
    enum class Layout {
        rgb,   // red, green, blue
        bgrx,  // blue, green, red, 255
    };

    // Orientations 5 to 8 turn the picture by a quarter: its upright width is its height.
    static bool turns(int orientation) { return orientation >= 5 && orientation <= 8; }

    // Writes `picture` (stored width × height, three or four bands of 8 bits) into `out`, which holds
    // width × height pixels of `layout` in rows of the upright width, packed. Orientation 1 and
    // anything outside 1 to 8 keep the picture as stored. False when libvips failed.
    static bool read(VipsImage* picture, int orientation, Layout layout, std::uint8_t* out);
};

}  // namespace zelt
