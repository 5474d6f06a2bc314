#include "ZeltCore/platform/VipsInline.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace zelt::vips {

namespace {

using Region = std::unique_ptr<VipsRegion, ObjectRelease>;

// Builds the loader as vips_image_new_from_source() would, but keeps the operation long enough
// to read the flags it reports for this file: libvips reads a picture straight into the
// pipeline only from a partial loader, or from a sequential one opened for sequential access;
// any other fills a temporary image through the thread pool when its pixels are first asked for.
Opened open(const char* loader, const std::function<void(VipsOperation*)>& setInput, const std::string& options) {
    VipsOperation* operation = vips_operation_new(loader);
    if (!operation) {
        keepError();
        return {};
    }
    setInput(operation);
    g_object_set(operation, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if ((!options.empty() && vips_object_set_from_string(VIPS_OBJECT(operation), options.c_str()) != 0) ||
        vips_cache_operation_buildp(&operation) != 0) {
        vips_object_unref_outputs(VIPS_OBJECT(operation));
        g_object_unref(operation);
        keepError();
        return {};
    }
    VipsImage* out = nullptr;
    VipsForeignFlags flags = VIPS_FOREIGN_NONE;
    g_object_get(operation, "out", &out, "flags", &flags, nullptr);
    vips_object_unref_outputs(VIPS_OBJECT(operation));
    g_object_unref(operation);
    return Opened{Image(out), (flags & (VIPS_FOREIGN_PARTIAL | VIPS_FOREIGN_SEQUENTIAL)) != 0};
}

}  // namespace

Opened openSource(const char* loader, VipsSource* source, const std::string& options) {
    return open(
        loader, [source](VipsOperation* operation) { g_object_set(operation, "source", source, nullptr); }, options);
}

Opened openBuffer(const char* loader, std::string_view bytes, const std::string& options) {
    return open(
        loader,
        [bytes](VipsOperation* operation) {
            // Not copied: the blob points at the caller's bytes.
            VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
            g_object_set(operation, "buffer", blob, nullptr);
            vips_area_unref(VIPS_AREA(blob));
        },
        options);
}

namespace {

// One reading: the tiles, which thread takes which, and whether it went wrong. The threads
// share it: what follows `lock` is guarded by it, the rest is read-only while they run.
//
// Tiles are handed out in order, in bands of the pool's `lines` rows, and a tile of band b only
// once every tile of band b − 2 has been taken, as libvips's own sink does (it blocks before a
// new band until the band before the last is done). A sequential loader keeps the lines of two
// such bands for requests out of order: a thread that fell behind (descheduled on a busy machine)
// would otherwise find the others read on past the rows it asks for, and the loader refuses them
// ("out of order read").
struct Reading {
    VipsImage* image = nullptr;
    const TileReader* take = nullptr;
    const BandWait* waiting = nullptr;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int across = 0;
    int tiles = 0;
    int bandTiles = 1;
    int threads = 1;

    std::mutex lock;
    std::condition_variable bandDone;
    int next = 1;
    bool failed = false;
    std::vector<int> untaken;  // per band, its tiles not yet taken

    bool compute(VipsRegion* region, int index) const {
        VipsRect area{(index % across) * tileWidth, (index / across) * tileHeight, 0, 0};
        area.width = std::min(tileWidth, width - area.left);
        area.height = std::min(tileHeight, height - area.top);
        if (vips_region_prepare(region, &area) != 0) return false;
        return (*take)(Tile{reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region, area.left, area.top)),
                            area.left, area.top, area.width, area.height, VIPS_REGION_LSKIP(region)});
    }

    // The next tile, once its band may start; -1 when none is left or the reading went wrong.
    int claim() {
        std::unique_lock hold(lock);
        bool told = false;
        for (;;) {
            if (failed || next >= tiles) return -1;
            const int band = next / bandTiles;
            if (band < 2 || untaken[static_cast<std::size_t>(band - 2)] == 0) return next++;
            if (!told && *waiting) (*waiting)();
            told = true;
            bandDone.wait(hold);
        }
    }

    void done(int index, bool taken) {
        const std::lock_guard hold(lock);
        if (!taken) failed = true;
        if (--untaken[static_cast<std::size_t>(index / bandTiles)] == 0 || !taken) bandDone.notify_all();
    }

    // Takes tiles in order until none is left or one went wrong.
    void computeRest(VipsRegion* region) {
        for (int index = claim(); index >= 0; index = claim()) done(index, compute(region, index));
    }

    void fail() {
        const std::lock_guard hold(lock);
        failed = true;
        bandDone.notify_all();
    }
};

// A region belongs to the thread that made it: each thread makes its own.
gpointer helperThread(gpointer data) {
    Reading& reading = *static_cast<Reading*>(data);
    const Region region(vips_region_new(reading.image));
    if (region) {
        reading.computeRest(region.get());
    } else {
        reading.fail();
    }
    return nullptr;
}

// The first tile alone, then the rest beside the helpers started once it is done.
gpointer firstThread(gpointer data) {
    Reading& reading = *static_cast<Reading*>(data);
    const Region region(vips_region_new(reading.image));
    if (!region) {
        reading.fail();
        return nullptr;
    }
    const bool computed = reading.compute(region.get(), 0);
    reading.done(0, computed);
    if (!computed) return nullptr;
    std::vector<GThread*> helpers;
    for (int helper = 1; helper < reading.threads; ++helper) {
        GThread* thread = vips_g_thread_new("zelt picture", helperThread, &reading);
        if (!thread) break;  // the threads there are do the work
        helpers.push_back(thread);
    }
    reading.computeRest(region.get());
    for (GThread* helper : helpers) g_thread_join(helper);
    return nullptr;
}

}  // namespace

bool readTiles(VipsImage* image, const TileReader& take, int threads, const BandWait& waiting) {
    Reading reading;
    reading.image = image;
    reading.take = &take;
    reading.waiting = &waiting;
    reading.width = vips_image_get_width(image);
    reading.height = vips_image_get_height(image);
    if (reading.width <= 0 || reading.height <= 0) return false;
    // The pool's own geometry: the pipeline's operations (their caches, the lines a sequential
    // loader keeps for rows asked out of order) are made for requests of that size and order.
    int lines = 0;
    vips_get_tile_size(image, &reading.tileWidth, &reading.tileHeight, &lines);
    const int bandRows = std::max(1, lines / std::max(1, reading.tileHeight));  // tile rows in a band
    reading.tileWidth = std::clamp(reading.tileWidth, 1, reading.width);
    reading.tileHeight = std::clamp(reading.tileHeight, 1, reading.height);
    reading.across = (reading.width + reading.tileWidth - 1) / reading.tileWidth;
    reading.tiles = reading.across * ((reading.height + reading.tileHeight - 1) / reading.tileHeight);
    reading.bandTiles = reading.across * bandRows;
    reading.untaken.assign(static_cast<std::size_t>((reading.tiles + reading.bandTiles - 1) / reading.bandTiles), 0);
    for (int band = 0; band < static_cast<int>(reading.untaken.size()); ++band) {
        reading.untaken[static_cast<std::size_t>(band)] =
            std::min(reading.bandTiles, reading.tiles - band * reading.bandTiles);
    }
    reading.threads = std::clamp(threads, 1, reading.tiles);

    GThread* first = vips_g_thread_new("zelt picture", firstThread, &reading);
    if (first) {
        g_thread_join(first);
    } else {
        firstThread(&reading);  // no thread to be had: on this one
    }
    if (reading.failed) keepError();
    return !reading.failed;
}

int threadsFor(int rows) {
    return rows <= 32 ? 1 : std::max(1, vips_concurrency_get());
}

}  // namespace zelt::vips
