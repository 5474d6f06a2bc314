#include "ZeltCore/platform/VipsInline.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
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
// share it: `next` and `failed` are atomics, the rest is read-only while they run.
struct Reading {
    VipsImage* image = nullptr;
    const TileReader* take = nullptr;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int across = 0;
    int tiles = 0;
    int threads = 1;
    std::atomic<int> next = 1;
    std::atomic<bool> failed = false;

    bool compute(VipsRegion* region, int index) const {
        VipsRect area{(index % across) * tileWidth, (index / across) * tileHeight, 0, 0};
        area.width = std::min(tileWidth, width - area.left);
        area.height = std::min(tileHeight, height - area.top);
        if (vips_region_prepare(region, &area) != 0) return false;
        return (*take)(Tile{reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region, area.left, area.top)),
                            area.left, area.top, area.width, area.height, VIPS_REGION_LSKIP(region)});
    }

    // Takes tiles in order until none is left or one went wrong.
    void computeRest(VipsRegion* region) {
        while (!failed) {
            const int index = next++;
            if (index >= tiles) return;
            if (!compute(region, index)) failed = true;
        }
    }
};

// A region belongs to the thread that made it: each thread makes its own.
gpointer helperThread(gpointer data) {
    Reading& reading = *static_cast<Reading*>(data);
    const Region region(vips_region_new(reading.image));
    if (region) {
        reading.computeRest(region.get());
    } else {
        reading.failed = true;
    }
    return nullptr;
}

// The first tile alone, then the rest beside the helpers started once it is done.
gpointer firstThread(gpointer data) {
    Reading& reading = *static_cast<Reading*>(data);
    const Region region(vips_region_new(reading.image));
    if (!region || !reading.compute(region.get(), 0)) {
        reading.failed = true;
        return nullptr;
    }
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

bool readTiles(VipsImage* image, const TileReader& take, int threads) {
    Reading reading;
    reading.image = image;
    reading.take = &take;
    reading.width = vips_image_get_width(image);
    reading.height = vips_image_get_height(image);
    if (reading.width <= 0 || reading.height <= 0) return false;
    // The pool's own geometry: the pipeline's operations (their caches, the lines a sequential
    // loader keeps for rows asked out of order) are made for requests of that size and order.
    int lines = 0;
    vips_get_tile_size(image, &reading.tileWidth, &reading.tileHeight, &lines);
    reading.tileWidth = std::clamp(reading.tileWidth, 1, reading.width);
    reading.tileHeight = std::clamp(reading.tileHeight, 1, reading.height);
    reading.across = (reading.width + reading.tileWidth - 1) / reading.tileWidth;
    reading.tiles = reading.across * ((reading.height + reading.tileHeight - 1) / reading.tileHeight);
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
