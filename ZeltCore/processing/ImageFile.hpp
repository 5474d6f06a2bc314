#pragma once

#include "ZeltCore/platform/RGBImage.hpp"
#include "ZeltCore/platform/ScreenImage.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt {

// A photo or scan read through libvips: JPEG, PNG, HEIC/HEIF, TIFF (several pages), WebP (its
// pixels through libwebp), GIF. Other decoders that libvips may carry (PDF, SVG, ImageMagick,
// ...) are refused, so an untrusted file reaches only the few well-known ones. Pixels are
// computed on threads of Zelt's own, never through libvips's thread pool (see VipsInline). A
// frame cut short or corrupt is refused (DamagedPictureError), never made up to its size, and so
// is a JPEG whose scan data libjpeg went round with a warning (JPEGScanCheck). Reads the file
// only; each call stands alone and may run on any thread.
class ImageFile final {
public:
    // Frames larger than this are not decoded (a small file can claim a huge picture).
    static constexpr std::uint64_t maxFramePixels = 300'000'000;

    // Nothing when the file cannot be opened or no accepted decoder reads it.
    static std::optional<ImageFile> open(const std::filesystem::path& file);

    // The number of frames (pages of a TIFF, images of a HEIF, frames of a GIF); at least 1.
    int frameCount() const { return frames_; }

    // Why a frame gave no picture: `reason` in Zelt's words ("the picture could not be
    // decoded"), `libraryWords` in libvips's own where it gave any, for the log file alone.
    struct Refusal {
        std::string reason;
        std::string libraryWords;
        bool operator==(const Refusal&) const = default;
    };

    // Frame `index` scaled down (never up) so that its long side is at most `longSide` pixels,
    // with the orientation stored in the file applied and transparency laid on white.
    // Throws DamagedPictureError when its decoder meets the end of the file or an error in the
    // data before the last pixel, or libjpeg warns of damage in a JPEG's scan data; nothing when no accepted decoder reads the frame or it is
    // larger than `maxFramePixels`, and then `refusal`, where given, says why.
    std::optional<RGBImage> thumbnail(int index, int longSide, Refusal* refusal = nullptr) const;

    // Frame `index` for a screen that shows `longSide` pixels on the long side: a JPEG is
    // reduced by 1/2, 1/4 or 1/8 while it is decoded, as far as it still keeps `longSide`
    // pixels and a pixel on the short side (so it holds fewer than twice as many); other
    // formats, and a JPEG that even 1/8 leaves larger, are scaled down to `longSide` as
    // thumbnail() does; never scaled up. Orientation applied, transparency laid on white.
    // Throws DamagedPictureError, or gives nothing, as thumbnail() does.
    std::optional<ScreenImage> screenImage(int index, int longSide) const;

    // The pixel size of frame `index` as thumbnail() shows it (turned by the stored
    // orientation), read from the header alone; nothing when it cannot be read.
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    std::optional<Size> orientedSize(int index) const;

    // JPEG bytes of `image` at `quality` (1-100); nothing when encoding fails. The pixels are
    // already decoded, so libvips's thread pool may encode them.
    static std::optional<std::vector<std::uint8_t>> encodeJPEG(const RGBImage& image, int quality);

private:
    ImageFile(std::filesystem::path file, int frames) : file_(std::move(file)), frames_(frames) {}

    std::filesystem::path file_;
    int frames_ = 0;
};

}  // namespace zelt
