#include "ZeltCore/processing/ImageFile.hpp"

#include "ZeltCore/platform/VipsInline.hpp"
#include "ZeltCore/platform/VipsRuntime.hpp"
#include "ZeltCore/processing/DamagedPictureError.hpp"
#include "ZeltCore/processing/JPEGScanCheck.hpp"
#include "ZeltCore/processing/UprightPixels.hpp"
#include "ZeltCore/processing/WebPFrame.hpp"
#include "ZeltCore/util/Numbers.hpp"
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

// libvips reads its header; libwebp decodes its pixels (WebPFrame).
constexpr std::string_view webpLoader = "VipsForeignLoadWebpSource";

using Image = vips::Image;
using Source = vips::Source;

// A source over the file and the class name of the accepted decoder that recognises it.
struct Accepted {
    Source source;
    const char* loader = nullptr;
};

// The file when an accepted decoder recognises it. The source reads a copy of the checked
// descriptor (RegularFile): a named pipe is refused, never waited on.
Accepted acceptedSource(const std::filesystem::path& file) {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return {};
    Source source(vips_source_new_from_descriptor(opened->descriptor()));
    if (!source) {
        vips_error_clear();
        return {};
    }
    const char* loader = vips_foreign_find_load_source(source.get());
    if (!loader || std::find(acceptedLoaders.begin(), acceptedLoaders.end(), std::string_view(loader)) ==
                       acceptedLoaders.end()) {
        vips_error_clear();
        return {};
    }
    return {std::move(source), loader};
}

// Every decoder stops at the file's end or at an error in the data instead of making up the
// rest of the picture (libvips's default: a PNG cut short repeats rows it decoded before, a JPEG
// ends in grey). Warnings alone still read: sound files from cameras and editors carry some
// (bytes of padding between segments, before the end marker of a progressive JPEG); the damage
// libjpeg only warns about in a JPEG's scan data is found by JPEGScanCheck.
constexpr std::string_view failOnDamage = "fail_on=error";

// Words libvips left from earlier pictures (the warnings of one that read, which no failure
// took) and words kept from an earlier failure on this thread are not this decode's.
void forgetEarlierWords() {
    vips::takeKeptError();
    vips_error_clear();
}

// The frame being read: its decoder's options, and the words of its refusal.
struct Frame {
    const std::filesystem::path& file;
    int frames = 1;
    int index = 0;

    // `strict`: failing on damage, as every decode here does.
    std::string options(bool strict = true) const {
        // Single-frame decoders (JPEG, PNG) know no "page" option.
        std::string text = frames > 1 ? "page=" + std::to_string(index) : std::string();
        if (strict) text.append(text.empty() ? "" : ",").append(failOnDamage);
        return text;
    }

    // libvips's words stay for the log file (takeKeptError).
    [[noreturn]] void damaged() const {
        vips::keepError();
        throw refusal();
    }

    DamagedPictureError refusal() const {
        return DamagedPictureError(file.filename().string(), frames > 1 ? index + 1 : 0);
    }

    // A JPEG that libvips decoded whole may still hold pixels libjpeg made up, warning only:
    // refused as one cut short is, libjpeg's words kept for the log file.
    void refuseMadeUpPixels(bool jpeg) const {
        if (!jpeg) return;
        if (std::optional<std::string> words = JPEGScanCheck::damage(file)) {
            vips::keepWords(std::move(*words));
            throw refusal();
        }
    }
};

// What a frame's header says; only the header is read, so sizes are checked before any pixel
// is decoded.
struct Header {
    int width = 0;
    int height = 0;
    int orientation = 1;
    bool jpeg = false;
    bool webp = false;

    bool turned() const { return UprightPixels::turns(orientation); }
    bool fitsTheLimit() const {
        const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        return pixels > 0 && pixels <= ImageFile::maxFramePixels;
    }
};

// Nothing when the frame's decoder cannot read its header, and also for a frame whose loader
// would decode it through libvips's thread pool (see VipsInline): the thumbnail opens the frame
// with the same loader. WebP's pixels come from libwebp instead. Throws DamagedPictureError
// when the decoder reads the header only where it need not fail on damage (a GIF cut short).
std::optional<Header> readHeader(const Frame& frame) {
    const Accepted accepted = acceptedSource(frame.file);
    if (!accepted.source) return std::nullopt;
    const vips::Opened opened = vips::openSource(accepted.loader, accepted.source.get(), frame.options());
    if (!opened.image) {
        const Accepted again = acceptedSource(frame.file);
        if (again.source && vips::openSource(again.loader, again.source.get(), frame.options(false)).image) {
            frame.damaged();
        }
        return std::nullopt;
    }
    const bool webp = std::string_view(accepted.loader) == webpLoader;
    if (!opened.decodesInline && !webp) return std::nullopt;
    VipsImage* header = opened.image.get();
    return Header{vips_image_get_width(header), vips_image_get_height(header), vips_image_get_orientation(header),
                  std::string_view(accepted.loader) == "VipsForeignLoadJpegSource", webp};
}

// The frame scaled down (never up) to `longSide` on its long side, as stored (not turned
// upright: vips_thumbnail would copy it whole through the thread pool to turn it); libvips
// reduces while decoding where the format allows and resamples the rest.
Image thumbnailOf(const Frame& frame, const Header& header, int longSide) {
    VipsImage* out = nullptr;
    if (header.webp) {
        // libvips read the header of a WebP of this size: libwebp refusing its data is damage.
        const Image decoded = WebPFrame::decode(frame.file, frame.index, header.width, header.height);
        if (!decoded) frame.damaged();
        if (vips_thumbnail_image(decoded.get(), &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN, "no_rotate",
                                 TRUE, nullptr) != 0) {
            vips::keepError();
            return nullptr;
        }
        return Image(out);
    }
    const Accepted accepted = acceptedSource(frame.file);
    if (!accepted.source) return nullptr;
    if (vips_thumbnail_source(accepted.source.get(), &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN,
                              "no_rotate", TRUE, "option_string", frame.options().c_str(), nullptr) != 0) {
        vips::keepError();
        return nullptr;
    }
    return Image(out);
}

// Any decoded picture as 8-bit sRGB: three bands, and its transparency as a fourth when it has
// any (laid on white by UprightPixels: vips_flatten would compute its background colour through
// libvips's thread pool).
Image toSRGB8(VipsImage* in) {
    VipsImage* out = nullptr;
    if (vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return nullptr;
    Image image(out);
    if (vips_cast_uchar(image.get(), &out, nullptr) != 0) return nullptr;
    image.reset(out);
    const bool alpha = vips_image_hasalpha(image.get());
    const int bands = image->Bands;
    if (bands < 3 || (alpha && bands < 4)) return nullptr;
    if (bands == (alpha ? 4 : 3)) return image;
    std::array<VipsImage*, 2> parts{};
    if (vips_extract_band(image.get(), &parts[0], 0, "n", 3, nullptr) != 0) return nullptr;
    if (!alpha) return Image(parts[0]);
    const Image colour(parts[0]);
    if (vips_extract_band(image.get(), &parts[1], bands - 1, nullptr) != 0) return nullptr;
    const Image transparency(parts[1]);
    if (vips_bandjoin(parts.data(), &out, 2, nullptr) != 0) return nullptr;
    return Image(out);
}

// Any decoded picture as 8-bit sRGB without alpha, turned upright. Its pixels are decoded
// here: a failure of libvips then is the frame's damage.
std::optional<RGBImage> toRGB(const Frame& frame, VipsImage* in, int orientation) {
    const Image image = toSRGB8(in);
    if (!image) return std::nullopt;
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    RGBImage rgb;
    rgb.width = UprightPixels::turns(orientation) ? height : width;
    rgb.height = UprightPixels::turns(orientation) ? width : height;
    rgb.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!UprightPixels::read(image.get(), orientation, UprightPixels::Layout::rgb, rgb.pixels.data())) {
        frame.damaged();
    }
    return rgb;
}

// Blue, green, red and 255 per pixel, turned upright, written once into memory the result then
// owns; decoded here, as toRGB.
std::optional<ScreenImage> toScreen(const Frame& frame, VipsImage* in, int orientation, int pictureWidth,
                                    int pictureHeight) {
    const Image rgb = toSRGB8(in);
    if (!rgb) return std::nullopt;
    const int width = vips_image_get_width(rgb.get());
    const int height = vips_image_get_height(rgb.get());
    std::shared_ptr<std::uint8_t[]> pixels = std::make_shared_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (!UprightPixels::read(rgb.get(), orientation, UprightPixels::Layout::bgrx, pixels.get())) frame.damaged();
    ScreenImage screen;
    screen.pixels = std::shared_ptr<const std::uint8_t>(pixels, pixels.get());
    screen.width = UprightPixels::turns(orientation) ? height : width;
    screen.height = UprightPixels::turns(orientation) ? width : height;
    screen.pictureWidth = pictureWidth;
    screen.pictureHeight = pictureHeight;
    return screen;
}

}  // namespace

std::optional<ImageFile> ImageFile::open(const std::filesystem::path& file) {
    if (!vips::ready()) return std::nullopt;
    const Accepted accepted = acceptedSource(file);
    if (!accepted.source) return std::nullopt;
    Image header(vips_image_new_from_source(accepted.source.get(), "", nullptr));
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
    return ImageFile(file, std::max(1, vips_image_get_n_pages(header.get())));
}

std::optional<RGBImage> ImageFile::thumbnail(int index, int longSide, Refusal* refusal) const {
    forgetEarlierWords();
    const auto refuse = [refusal](std::string reason) -> std::optional<RGBImage> {
        if (refusal) *refusal = {std::move(reason), vips::takeKeptError()};
        return std::nullopt;
    };
    if (index < 0 || index >= frames_ || longSide <= 0) return refuse("the file has no such picture");
    const Frame frame{file_, frames_, index};
    const auto header = readHeader(frame);
    if (!header) return refuse("the picture could not be read");
    if (!header->fitsTheLimit()) {
        if (header->width <= 0 || header->height <= 0) return refuse("the picture has no pixels");
        return refuse("the picture is too large to read (" + numbers::integer(header->width) + " \u00D7 " +
                      numbers::integer(header->height) + " pixels)");
    }
    const Image thumb = thumbnailOf(frame, *header, longSide);
    if (!thumb) return refuse("the picture could not be decoded");
    std::optional<RGBImage> rgb = toRGB(frame, thumb.get(), header->orientation);
    if (!rgb) {
        vips::keepError();
        return refuse("the picture could not be decoded");
    }
    frame.refuseMadeUpPixels(header->jpeg);
    return rgb;
}

std::optional<ScreenImage> ImageFile::screenImage(int index, int longSide) const {
    if (index < 0 || index >= frames_ || longSide <= 0) return std::nullopt;
    forgetEarlierWords();
    const Frame frame{file_, frames_, index};
    const auto header = readHeader(frame);
    if (!header || !header->fitsTheLimit()) return std::nullopt;
    const int width = header->width;
    const int height = header->height;
    const int pictureWidth = header->turned() ? height : width;
    const int pictureHeight = header->turned() ? width : height;

    // libjpeg reduces by 1/2, 1/4 or 1/8 while decoding, far cheaper than decoding all of it
    // and resampling: the largest reduction that still leaves `longSide` pixels is used. Only
    // a picture too large for even 1/8 to come under twice `longSide` is resampled as well.
    // libvips rounds the reduced sides down: one that left the short side no pixel would give a
    // picture of no rows, on which libvips asserts and ends the process.
    const int along = std::max(width, height);
    const int across = std::min(width, height);
    int shrink = 8;
    while (shrink > 1 && ((along + shrink - 1) / shrink < longSide || across / shrink < 1)) shrink /= 2;
    Image decoded;
    if (header->jpeg && (along + shrink - 1) / shrink < 2 * std::max(longSide, 1)) {
        const Accepted accepted = acceptedSource(file_);
        if (!accepted.source) return std::nullopt;
        vips::Opened opened = vips::openSource(accepted.loader, accepted.source.get(),
                                               "shrink=" + std::to_string(shrink) + "," + std::string(failOnDamage));
        if (!opened.image || !opened.decodesInline) return std::nullopt;
        decoded = std::move(opened.image);
    } else {
        decoded = thumbnailOf(frame, *header, longSide);
        if (!decoded) return std::nullopt;
    }
    std::optional<ScreenImage> screen =
        toScreen(frame, decoded.get(), header->orientation, pictureWidth, pictureHeight);
    if (!screen) {
        vips_error_clear();
        return std::nullopt;
    }
    frame.refuseMadeUpPixels(header->jpeg);
    return screen;
}

std::optional<ImageFile::Size> ImageFile::orientedSize(int index) const {
    if (index < 0 || index >= frames_) return std::nullopt;
    std::optional<Header> header;
    try {
        header = readHeader(Frame{file_, frames_, index});
    } catch (const DamagedPictureError&) {
        return std::nullopt;  // the header alone is asked for
    }
    if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
    if (header->turned()) return Size{header->height, header->width};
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
