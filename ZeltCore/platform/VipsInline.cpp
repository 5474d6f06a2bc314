#include "ZeltCore/platform/VipsInline.hpp"

#include <vips/vips.h>

#include <algorithm>

namespace zelt::vips {

namespace {

// About this many bytes of the picture are computed at a time: few calls through the
// pipeline, and a strip that stays in the cache while it is taken.
constexpr std::size_t stripBytes = std::size_t{1} << 20;

using Region = std::unique_ptr<VipsRegion, ObjectRelease>;

// Builds the loader as vips_image_new_from_source() would, but keeps the operation long enough
// to read the flags it reports for this file: libvips reads a picture straight into the
// pipeline only from a partial loader, or from a sequential one opened for sequential access;
// any other fills a temporary image through the thread pool when its pixels are first asked for.
Opened open(const char* loader, const std::function<void(VipsOperation*)>& setInput, const std::string& options) {
    VipsOperation* operation = vips_operation_new(loader);
    if (!operation) {
        vips_error_clear();
        return {};
    }
    setInput(operation);
    g_object_set(operation, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if ((!options.empty() && vips_object_set_from_string(VIPS_OBJECT(operation), options.c_str()) != 0) ||
        vips_cache_operation_buildp(&operation) != 0) {
        vips_object_unref_outputs(VIPS_OBJECT(operation));
        g_object_unref(operation);
        vips_error_clear();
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

bool readStrips(VipsImage* image, const StripReader& take) {
    const int width = vips_image_get_width(image);
    const int height = vips_image_get_height(image);
    const std::size_t rowBytes = VIPS_IMAGE_SIZEOF_LINE(image);
    if (width <= 0 || height <= 0 || rowBytes == 0) return false;
    // Whole multiples of 16 rows, the height of the tallest JPEG block row.
    const int rows = std::clamp(static_cast<int>(stripBytes / rowBytes) / 16 * 16, 16, std::max(height, 16));
    // vips_region_prepare() computes the asked area on the calling thread: every start and
    // generate function of the pipeline runs here, and no thread is started for it.
    const Region region(vips_region_new(image));
    if (!region) {
        vips_error_clear();
        return false;
    }
    for (int top = 0; top < height; top += rows) {
        VipsRect strip{0, top, width, std::min(rows, height - top)};
        if (vips_region_prepare(region.get(), &strip) != 0) {
            vips_error_clear();
            return false;
        }
        const auto* first = reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, top));
        if (!take(first, top, strip.height, VIPS_REGION_LSKIP(region.get()))) return false;
    }
    return true;
}

}  // namespace zelt::vips
