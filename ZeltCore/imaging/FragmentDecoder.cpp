#include "ZeltCore/imaging/FragmentDecoder.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "ZeltCore/platform/VipsRuntime.hpp"

namespace zelt {

namespace {

constexpr std::array<std::string_view, 3> acceptedLoaders{"VipsForeignLoadJpegBuffer", "VipsForeignLoadJp2kBuffer",
                                                          "VipsForeignLoadPngBuffer"};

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
    if (!image || image->Bands != 1) return Outcome::notDecodable;

    // The pixels land in memory of our own, zeroed first, and are taken only when libvips says
    // it wrote all of them and recorded no error on the way: a damaged picture that the
    // decoder gave up on, or only warned about, is not shown as if it were whole.
    const auto n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT;
    std::vector<unsigned char> pixels(n * (wide ? 2 : 1));
    vips::Image written(vips_image_new_from_memory(pixels.data(), pixels.size(), image->Xsize, image->Ysize, 1,
                                                   image->BandFmt));
    if (!written) return Outcome::notDecodable;
    if (vips_image_write(image.get(), written.get()) != 0 || *vips_error_buffer() != '\0') return Outcome::notDecodable;
    values.resize(n);
    const unsigned char* samples = pixels.data();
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
    // Errors of earlier calls on this thread must not count against this picture.
    vips_error_clear();
    if (bytes.empty() || !accepted(bytes)) {
        vips_error_clear();
        return Outcome::notDecodable;
    }
    const Outcome outcome = decodeAccepted(bytes, columns, rows, affine, values, extremes);
    vips_error_clear();
    return outcome;
}

}  // namespace zelt
