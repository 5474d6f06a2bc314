#include "ZeltCore/imaging/FragmentDecoder.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "ZeltCore/imaging/JPEGFragmentDecoder.hpp"
#include "ZeltCore/platform/VipsInline.hpp"
#include "ZeltCore/platform/VipsRuntime.hpp"

namespace zelt {

namespace {

constexpr std::array<std::string_view, 3> acceptedLoaders{"VipsForeignLoadJpegBuffer", "VipsForeignLoadJp2kBuffer",
                                                          "VipsForeignLoadPngBuffer"};

// The class name of the accepted decoder that recognises the bytes; nothing for any other.
const char* acceptedLoader(std::string_view bytes) {
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    if (!loader ||
        std::find(acceptedLoaders.begin(), acceptedLoaders.end(), std::string_view(loader)) == acceptedLoaders.end()) {
        return nullptr;
    }
    return loader;
}

// One band of 8 or 16 bits: as decoded, or made grey first.
vips::Image greyImage(vips::Image image) {
    const bool grey = image->Bands == 1 || (image->Bands == 2 && vips_image_hasalpha(image.get()));
    const bool plain = image->BandFmt == VIPS_FORMAT_UCHAR || image->BandFmt == VIPS_FORMAT_USHORT;
    VipsImage* out = nullptr;
    if (!(grey && plain)) {
        if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_GREY16, nullptr) != 0) return nullptr;
        image.reset(out);
        if (vips_cast_ushort(image.get(), &out, nullptr) != 0) return nullptr;
        image.reset(out);
    }
    if (image->Bands > 1) {
        if (vips_extract_band(image.get(), &out, 0, nullptr) != 0) return nullptr;
        image.reset(out);
    }
    return image;
}

FragmentDecoder::Outcome decodeAccepted(std::string_view bytes, const char* loader, std::int64_t columns,
                                        std::int64_t rows, samples::Affine affine,
                                        std::vector<float, SampleAllocator<float>>& values, samples::Extremes& extremes,
                                        int threads) {
    using Outcome = FragmentDecoder::Outcome;
    // A damaged picture that a decoder gave up on or only warned about is not shown as if it
    // were whole. libvips's JPEG decoder checks for warnings only before each strip of rows,
    // telling the rest only to its process-wide error log (which every thread writes to): a
    // JPEG is therefore taken only when libjpeg-turbo decodes it cleanly. The other decoders
    // fail on a warning.
    if (std::string_view(loader) == "VipsForeignLoadJpegBuffer") {
        switch (JPEGFragmentDecoder::check(bytes, columns, rows)) {
        case JPEGFragmentDecoder::Outcome::damaged:
            return Outcome::damaged;
        case JPEGFragmentDecoder::Outcome::decoded:
            break;
        default:
            return Outcome::notDecodable;
        }
    }
    // Only the header is read here: the size is compared before any pixel is decoded, so a
    // small fragment claiming a huge picture allocates nothing.
    vips::Opened opened = vips::openBuffer(loader, bytes, "fail_on=warning");
    vips::Image image = std::move(opened.image);
    if (!image) {
        // A header its decoder reads only where it need not fail on damage is damaged.
        vips_error_clear();
        return vips::openBuffer(loader, bytes, "").image ? Outcome::damaged : Outcome::notDecodable;
    }
    if (!opened.decodesInline || image->Xsize != columns || image->Ysize != rows) return Outcome::notDecodable;
    image = greyImage(std::move(image));
    if (!image || image->Bands != 1) return Outcome::notDecodable;

    // The pixels are computed a tile at a time (vips::readTiles), straight into the values; they
    // count only when libvips computed every tile. Each tile's extremes are its own until they
    // are merged, under the lock, into the picture's.
    const auto width = static_cast<std::size_t>(columns);
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT;
    values.resize(width * static_cast<std::size_t>(rows));
    std::mutex merging;
    bool first = true;
    const bool read = vips::readTiles(
        image.get(),
        [&](const vips::Tile& tile) {
            const auto count = static_cast<std::size_t>(tile.width);
            samples::Extremes tileExtremes;
            for (int row = 0; row < tile.height; ++row) {
                const unsigned char* samples = tile.pixels + static_cast<std::size_t>(row) * tile.stride;
                float* out = values.data() + static_cast<std::size_t>(tile.top + row) * width +
                             static_cast<std::size_t>(tile.left);
                const samples::Extremes part = wide ? samples::fromWords(samples, count, 0xFFFF, affine, out)
                                                    : samples::fromBytes(samples, count, 257, affine, out);
                tileExtremes = row == 0 ? part
                                        : samples::Extremes{std::min(tileExtremes.minimum, part.minimum),
                                                            std::max(tileExtremes.maximum, part.maximum)};
            }
            const std::lock_guard lock(merging);
            extremes = first ? tileExtremes
                             : samples::Extremes{std::min(extremes.minimum, tileExtremes.minimum),
                                                 std::max(extremes.maximum, tileExtremes.maximum)};
            first = false;
            return true;
        },
        threads);
    return read ? Outcome::decoded : Outcome::damaged;
}

}  // namespace

FragmentDecoder::Outcome FragmentDecoder::decode(std::string_view bytes, std::int64_t columns, std::int64_t rows,
                                                 samples::Affine affine,
                                                 std::vector<float, SampleAllocator<float>>& values,
                                                 samples::Extremes& extremes, int threads) {
    // The library is started before anything of it is touched, its error state included:
    // clearing that state before the start dereferences a lock that does not exist yet.
    if (!vips::ready()) return Outcome::notDecodable;
    const char* loader = bytes.empty() ? nullptr : acceptedLoader(bytes);
    if (!loader) {
        vips_error_clear();
        return Outcome::notDecodable;
    }
    const Outcome outcome = decodeAccepted(bytes, loader, columns, rows, affine, values, extremes, threads);
    vips_error_clear();
    return outcome;
}

}  // namespace zelt
