#include "ZeltCore/imaging/FragmentDecoder.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <memory>

#include "ZeltCore/platform/VipsRuntime.hpp"

namespace zelt {

namespace {

constexpr std::array<std::string_view, 3> acceptedLoaders{"VipsForeignLoadJpegBuffer", "VipsForeignLoadJp2kBuffer",
                                                          "VipsForeignLoadPngBuffer"};

struct FreeMemory {
    void operator()(void* memory) const { g_free(memory); }
};

bool accepted(std::string_view bytes) {
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    return loader && std::find(acceptedLoaders.begin(), acceptedLoaders.end(), std::string_view(loader)) !=
                         acceptedLoaders.end();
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

FragmentDecoder::Outcome decodeAccepted(std::string_view bytes, std::int64_t columns, std::int64_t rows,
                                        samples::Affine affine, std::vector<float, SampleAllocator<float>>& values,
                                        samples::Extremes& extremes) {
    using Outcome = FragmentDecoder::Outcome;
    // Only the header is read here: the size is compared before any pixel is decoded, so a
    // small fragment claiming a huge picture allocates nothing.
    vips::Image image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                 nullptr));
    if (!image || image->Xsize != columns || image->Ysize != rows) return Outcome::notDecodable;
    image = greyImage(std::move(image));
    if (!image) return Outcome::notDecodable;

    std::size_t size = 0;
    const std::unique_ptr<void, FreeMemory> memory(vips_image_write_to_memory(image.get(), &size));
    const auto n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT;
    if (!memory || size != n * (wide ? 2 : 1)) return Outcome::notDecodable;
    values.resize(n);
    const auto* samples = static_cast<const unsigned char*>(memory.get());
    extremes = wide ? samples::fromWords(samples, n, 0xFFFF, affine, values.data())
                    : samples::fromBytes(samples, n, 257, affine, values.data());
    return Outcome::decoded;
}

}  // namespace

FragmentDecoder::Outcome FragmentDecoder::decode(std::string_view bytes, std::int64_t columns, std::int64_t rows,
                                                 samples::Affine affine, std::vector<float, SampleAllocator<float>>& values,
                                                 samples::Extremes& extremes) {
    // The library is started before anything of it is touched, its error state included:
    // clearing that state before the start dereferences a lock that does not exist yet.
    if (!vips::ready()) return Outcome::notDecodable;
    if (bytes.empty() || !accepted(bytes)) {
        vips_error_clear();
        return Outcome::notDecodable;
    }
    const Outcome outcome = decodeAccepted(bytes, columns, rows, affine, values, extremes);
    vips_error_clear();
    return outcome;
}

}  // namespace zelt
