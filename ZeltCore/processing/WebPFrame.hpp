#pragma once

// One frame of a WebP picture decoded by libwebp on the calling thread. libvips's own WebP
// loader decodes into a temporary image through libvips's thread pool (see VipsInline), so a
// WebP's pixels are never asked of it; its header (size, orientation, frames) still is.
// Stateless; may run on any thread.

#include <filesystem>

#include "ZeltCore/platform/VipsRuntime.hpp"

namespace zelt {

class WebPFrame final {
public:
    // Frame `index` (of an animation: the canvas as shown then) as a libvips image in memory of
    // four 8-bit sRGB bands, when the file is a WebP whose canvas is width × height; nothing when
    // it is not, or libwebp cannot decode it. libvips must have started.
    static vips::Image decode(const std::filesystem::path& file, int index, int width, int height);
};

}  // namespace zelt
