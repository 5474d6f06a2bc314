#include "ZeltCore/processing/ImageFile.hpp"

#include "ZeltCore/platform/VipsRuntime.hpp"
#include "ZeltCore/util/RegularFile.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace zelt {
namespace {

// Decoders a document photo or scan may use; every other decoder of libvips is refused.
constexpr std::array<std::string_view, 6> acceptedLoaders = {
    "VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",  "VipsForeignLoadHeifSource",
    "VipsForeignLoadTiffSource", "VipsForeignLoadWebpSource", "VipsForeignLoadNsgifSource",
};

using Image = vips::Image;
using Source = std::unique_ptr<VipsSource, vips::ObjectRelease>;

// A source over the file when an accepted decoder recognises it. The source reads a copy of the
// checked descriptor (RegularFile): a named pipe is refused, never waited on.
Source acceptedSource(const std::filesystem::path& file) {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return nullptr;
    Source source(vips_source_new_from_descriptor(opened->descriptor()));
    if (!source) {
        vips_error_clear();
        return nullptr;
    }
    const char* loader = vips_foreign_find_load_source(source.get());
    if (!loader || std::find(acceptedLoaders.begin(), acceptedLoaders.end(), std::string_view(loader)) ==
                       acceptedLoaders.end()) {
        vips_error_clear();
        return nullptr;
    }
    return source;
}

std::string frameOption(int frames, int index) {
    // Single-frame decoders (JPEG, PNG) know no "page" option.
    return frames > 1 ? "page=" + std::to_string(index) : std::string();
}

// What a frame's header says; only the header is read, so sizes are checked before any pixel
// is decoded.
struct Header {
    int width = 0;
    int height = 0;
    int orientation = 1;
    bool turned = false;  // orientations 5 to 8 turn the picture by a quarter
    bool jpeg = false;

    bool fitsTheLimit() const {
        const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        return pixels > 0 && pixels <= ImageFile::maxFramePixels;
    }
};

std::optional<Header> readHeader(const std::filesystem::path& file, const std::string& option) {
    Source source = acceptedSource(file);
    if (!source) return std::nullopt;
    Image header(vips_image_new_from_source(source.get(), option.c_str(), nullptr));
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
    const char* loader = vips_foreign_find_load_source(source.get());
    return Header{vips_image_get_width(header.get()), vips_image_get_height(header.get()),
                  vips_image_get_orientation(header.get()), vips_image_get_orientation_swap(header.get()) != 0,
                  loader && std::string_view(loader) == "VipsForeignLoadJpegSource"};
}

// The frame scaled down (never up) to `longSide` on its long side, orientation applied; libvips
// reduces while decoding where the format allows and resamples the rest.
Image thumbnailOf(const std::filesystem::path& file, const std::string& option, int longSide) {
    Source source = acceptedSource(file);
    if (!source) return nullptr;
    VipsImage* out = nullptr;
    if (vips_thumbnail_source(source.get(), &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN,
                              "option_string", option.c_str(), nullptr) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return Image(out);
}

// Any decoded picture as three bands of 8-bit sRGB, transparency laid on white.
Image toSRGB8(VipsImage* in) {
    VipsImage* out = nullptr;
    if (vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
    Image image(out);
    if (vips_image_hasalpha(image.get())) {
        VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
        const int failed = vips_flatten(image.get(), &out, "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (failed) return nullptr;
        image.reset(out);
    }
    if (vips_cast_uchar(image.get(), &out, nullptr) != 0) return nullptr;
    image.reset(out);
    if (image->Bands != 3) {
        if (image->Bands < 3 || vips_extract_band(image.get(), &out, 0, "n", 3, nullptr) != 0) return nullptr;
        image.reset(out);
    }
    return image;
}

// Any decoded picture as 8-bit sRGB without alpha.
std::optional<RGBImage> toRGB(VipsImage* in) {
    const Image image = toSRGB8(in);
    if (!image) return std::nullopt;
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (!memory) return std::nullopt;
    RGBImage rgb;
    rgb.width = vips_image_get_width(image.get());
    rgb.height = vips_image_get_height(image.get());
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    rgb.pixels.assign(bytes, bytes + size);
    g_free(memory);
    if (rgb.pixels.size() != static_cast<std::size_t>(rgb.width) * static_cast<std::size_t>(rgb.height) * 3) {
        return std::nullopt;
    }
    return rgb;
}

// Blue, green, red and 255 per pixel, written once into memory the result then owns: the
// reordering runs inside libvips's own threaded pipeline, so no further pass copies the pixels.
std::optional<ScreenImage> toScreen(VipsImage* in, int pictureWidth, int pictureHeight) {
    const Image rgb = toSRGB8(in);
    if (!rgb) return std::nullopt;
    std::array<VipsImage*, 3> bands{};
    for (int band = 0; band < 3; ++band) {
        if (vips_extract_band(rgb.get(), &bands[std::size_t(band)], 2 - band, nullptr) != 0) {
            for (VipsImage* made : bands) {
                if (made) g_object_unref(made);
            }
            return std::nullopt;
        }
    }
    VipsImage* out = nullptr;
    const int failed = vips_bandjoin(bands.data(), &out, 3, nullptr);
    for (VipsImage* made : bands) g_object_unref(made);
    if (failed) return std::nullopt;
    Image bgr(out);
    if (vips_bandjoin_const1(bgr.get(), &out, 255.0, nullptr) != 0) return std::nullopt;
    const Image bgrx(out);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(bgrx.get(), &size);
    if (!memory) return std::nullopt;
    ScreenImage screen;
    screen.pixels = std::shared_ptr<const std::uint8_t>(static_cast<const std::uint8_t*>(memory),
                                                        [](const std::uint8_t* bytes) { g_free(const_cast<std::uint8_t*>(bytes)); });
    screen.width = vips_image_get_width(bgrx.get());
    screen.height = vips_image_get_height(bgrx.get());
    screen.pictureWidth = pictureWidth;
    screen.pictureHeight = pictureHeight;
    if (size != static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height) * 4) return std::nullopt;
    return screen;
}

}  // namespace

std::optional<ImageFile> ImageFile::open(const std::filesystem::path& file) {
    if (!vips::ready()) return std::nullopt;
    Source source = acceptedSource(file);
    if (!source) return std::nullopt;
    Image header(vips_image_new_from_source(source.get(), "", nullptr));
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
    return ImageFile(file, std::max(1, vips_image_get_n_pages(header.get())));
}

std::optional<RGBImage> ImageFile::thumbnail(int index, int longSide) const {
    if (index < 0 || index >= frames_ || longSide <= 0) return std::nullopt;
    const std::string option = frameOption(frames_, index);
    const auto header = readHeader(file_, option);
    if (!header || !header->fitsTheLimit()) return std::nullopt;
    const Image thumb = thumbnailOf(file_, option, longSide);
    if (!thumb) return std::nullopt;
    std::optional<RGBImage> rgb = toRGB(thumb.get());
    if (!rgb) vips_error_clear();
    return rgb;
}

std::optional<ScreenImage> ImageFile::screenImage(int index, int longSide) const {
    if (index < 0 || index >= frames_ || longSide <= 0) return std::nullopt;
    const std::string option = frameOption(frames_, index);
    const auto header = readHeader(file_, option);
    if (!header || !header->fitsTheLimit()) return std::nullopt;
    const int width = header->width;
    const int height = header->height;
    const int pictureWidth = header->turned ? height : width;
    const int pictureHeight = header->turned ? width : height;
    const bool jpeg = header->jpeg;
    const bool upright = header->orientation <= 1;

    // libjpeg reduces by 1/2, 1/4 or 1/8 while decoding, far cheaper than decoding all of it
    // and resampling: the largest reduction that still leaves `longSide` pixels is used. Only
    // a picture too large for even 1/8 to come under twice `longSide` is resampled as well.
    const int along = std::max(width, height);
    int shrink = 8;
    while (shrink > 1 && (along + shrink - 1) / shrink < longSide) shrink /= 2;
    Image decoded;
    if (jpeg && (along + shrink - 1) / shrink < 2 * std::max(longSide, 1)) {
        const std::string options = "shrink=" + std::to_string(shrink);
        Source source = acceptedSource(file_);
        if (!source) return std::nullopt;
        Image loaded(vips_image_new_from_source(source.get(), options.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
        // A picture stored turned is read whole (at the reduced size) before it is turned, as
        // turning reads out of order; an upright one streams straight through.
        if (loaded && !upright) loaded.reset(vips_image_copy_memory(loaded.get()));
        VipsImage* out = nullptr;
        if (!loaded || vips_autorot(loaded.get(), &out, nullptr) != 0) {
            vips_error_clear();
            return std::nullopt;
        }
        decoded.reset(out);
    } else {
        decoded = thumbnailOf(file_, option, longSide);
        if (!decoded) return std::nullopt;
    }
    std::optional<ScreenImage> screen = toScreen(decoded.get(), pictureWidth, pictureHeight);
    if (!screen) vips_error_clear();
    return screen;
}

std::optional<ImageFile::Size> ImageFile::orientedSize(int index) const {
    if (index < 0 || index >= frames_) return std::nullopt;
    const auto header = readHeader(file_, frameOption(frames_, index));
    if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
    if (header->turned) return Size{header->height, header->width};
    return Size{header->width, header->height};
}

std::optional<std::vector<std::uint8_t>> ImageFile::encodeJPEG(const RGBImage& image, int quality) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        return std::nullopt;
    }
    if (!vips::ready()) return std::nullopt;
    Image in(vips_image_new_from_memory(image.pixels.data(), image.pixels.size(), image.width, image.height, 3,
                                        VIPS_FORMAT_UCHAR));
    if (!in) {
        vips_error_clear();
        return std::nullopt;
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_jpegsave_buffer(in.get(), &buffer, &length, "Q", std::clamp(quality, 1, 100), "strip", TRUE,
                             nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> jpeg(bytes, bytes + length);
    g_free(buffer);
    return jpeg;
}

}  // namespace zelt
