#pragma once

// Decoding a file Zelt did not write through libvips without libvips's thread pool.
//
// libvips computes an image that is written to memory (vips_image_write to a memory image,
// vips_image_write_to_memory, vips_image_copy_memory) or saved through vips_sink_*, whose
// worker threads run every generate function of the pipeline, the decoder's included. Debian
// 12's libvips (8.14) can abort the whole process when a decode fails there: an assertion in the
// pool's error handling meets a race (fixed in 8.15.5). So the pixels of such a file are asked
// for only here, through a region: vips_region_prepare() runs the pipeline on the calling
// thread, and libvips starts no thread for it.
//
// A loader takes part in that only when it decodes into the pipeline itself. One that does not
// (neither VIPS_FOREIGN_PARTIAL nor VIPS_FOREIGN_SEQUENTIAL with sequential access, for
// instance the WebP loader) decodes the whole picture into a temporary image the first time
// its pixels are asked for, and fills that image through the thread pool; its pictures are
// not to be read here.
//
// Stateless; may run on any thread. libvips must have started (vips::ready()).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ZeltCore/platform/VipsRuntime.hpp"

typedef struct _VipsSource VipsSource;

namespace zelt::vips {

using Source = std::unique_ptr<VipsSource, ObjectRelease>;

// A picture opened for sequential reading: its header is read, no pixel yet.
struct Opened {
    Image image;                 // nothing when the header could not be read (libvips's error cleared)
    bool decodesInline = false;  // the loader decodes into the pipeline: its pixels may be read only then
};

// The picture of `loader` (a class name that vips_foreign_find_load_source gave for `source`)
// with `options` ("page=2", "shrink=4"; may be empty).
Opened openSource(const char* loader, VipsSource* source, const std::string& options);

// The same over bytes in memory (the class name from vips_foreign_find_load_buffer). The bytes
// are read in place and must outlive the image.
Opened openBuffer(const char* loader, std::string_view bytes, const std::string& options);

// A strip of rows of the picture: `count` rows from row `top`, each `stride` bytes after the
// one before. Valid only during the call; returns false to stop reading.
using StripReader = std::function<bool(const std::uint8_t* rows, int top, int count, std::size_t stride)>;

// Computes `image` on the calling thread, a strip of rows at a time from the top (the order a
// sequential loader needs), and hands each strip to `take`. False when libvips failed (its
// error cleared) or `take` stopped.
bool readStrips(VipsImage* image, const StripReader& take);

}  // namespace zelt::vips
