#pragma once

// Decoding a file Zelt did not write through libvips without libvips's thread pool.
//
// libvips computes an image that is written to memory (vips_image_write to a memory image,
// vips_image_write_to_memory, vips_image_copy_memory) or saved through vips_sink_*, whose
// worker threads (vips_threadpool_run) run every generate function of the pipeline, the
// decoder's included. Debian 12's libvips (8.14) can abort the whole process when a decode
// fails there: an assertion in the pool's error handling meets a race (fixed in 8.15.5). So the
// pixels of such a file are asked for only here, through regions: vips_region_prepare()
// computes the area it is asked for on the thread that calls it, and libvips starts no thread
// for it. The threads that call it here are started with vips_g_thread_new(), which makes a
// plain thread that libvips counts as its own (it then keeps the thread's buffers for reuse
// instead of allocating them anew for every tile); they are not the pool.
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
    Image image;                 // nothing when the header could not be read (libvips's error kept: keepError)
    bool decodesInline = false;  // the loader decodes into the pipeline: its pixels may be read only then
};

// The picture of `loader` (a class name that vips_foreign_find_load_source gave for `source`)
// with `options` ("page=2", "shrink=4"; may be empty).
Opened openSource(const char* loader, VipsSource* source, const std::string& options);

// The same over bytes in memory (the class name from vips_foreign_find_load_buffer). The bytes
// are read in place and must outlive the image.
Opened openBuffer(const char* loader, std::string_view bytes, const std::string& options);

// A tile of the picture: `height` rows of `width` pixels from (`left`, `top`), each row `stride`
// bytes after the one before. Valid only while it is being taken.
struct Tile {
    const std::uint8_t* pixels = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};
// Takes a tile; false stops the reading.
using TileReader = std::function<bool(const Tile& tile)>;

// Told, on a reading thread and under the reading's lock, each time a thread has to wait before
// its next tile for an earlier band to be taken (see readTiles); it must not call back into the
// reading. Tests use it to know when the other threads can go no further.
using BandWait = std::function<void()>;

// Computes `image` tile by tile, in the tiles and the order libvips's own pool would compute it
// in (vips_get_tile_size: strips of full rows or small squares, left to right, top to bottom,
// the order a sequential loader needs), and hands each tile to `take`; returns when every tile
// has been taken or the reading stopped. `threads` threads started here (see above) compute the
// tiles, each through a region of its own, taking them in order after the first has been
// computed alone (so that a sequential loader has found its place); with more than one, `take`
// runs on several threads at once, for different tiles. As in libvips's own pool, no thread runs
// further ahead than a sequential loader keeps lines for: the tiles come in bands of the pool's
// buffer height, and none of a band is started before the band before the last has been taken
// (a thread that falls behind holds the others back rather than lose its rows). False when
// libvips failed (its error kept: keepError) or `take` stopped.
bool readTiles(VipsImage* image, const TileReader& take, int threads = 1, const BandWait& waiting = {});

// Threads worth computing a picture of `rows` rows with: libvips's own measure of the
// processors, one for a picture of a tile row or two.
int threadsFor(int rows);

}  // namespace zelt::vips
