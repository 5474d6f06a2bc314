/*
 * Loads the whole file into memory, lets libwebp's animation decoder draw up to the wanted frame,
 * and copies that canvas into a libvips memory image. The decoder reads the file's bytes in place
 * and owns the canvas, so both must live until the copy is done. An unreadable file, a failed
 * decode and a canvas of another size all give a null image.
 */
#include "ZeltCore/processing/WebPFrame.hpp"

#include <vips/vips.h>
#include <webp/demux.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

namespace {

// The file's bytes, read (not mapped: a file cut short meanwhile must not fault the process).
std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened || opened->size() <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(opened->size()), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t read =
            ::pread(opened->descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        done += static_cast<std::size_t>(read);
    }
    // A file that shrank or failed midway leaves only the bytes read; the zero filling after them
    // is cut off.
    bytes.resize(done);
    return bytes;
}

struct DecoderRelease {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

vips::Image WebPFrame::decode(const std::filesystem::path& file, int index, int width, int height) {
    const std::optional<std::string> bytes = readAll(file);
    if (!bytes || index < 0 || width <= 0 || height <= 0) return nullptr;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()};
    // A still picture is an animation of one frame to this decoder.
    const std::unique_ptr<WebPAnimDecoder, DecoderRelease> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info{};
    // The index is already known not to be negative, so the cast keeps its value: of three frames,
    // 2 passes and 3 is refused.
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || static_cast<int>(info.canvas_width) != width ||
        static_cast<int>(info.canvas_height) != height || static_cast<std::uint32_t>(index) >= info.frame_count) {
        return nullptr;
    }
    std::uint8_t* canvas = nullptr;
    // A frame may build on those before it, so none is skipped: index 2 takes three calls.
    for (int frame = 0; frame <= index; ++frame) {
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) return nullptr;
    }
    vips::Image image(vips_image_new_memory());
    vips_image_init_fields(image.get(), width, height, 4, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                           1.0, 1.0);
    if (vips_image_write_prepare(image.get()) != 0) {
        vips_error_clear();
        return nullptr;
    }
    // Both sides hold packed rows of four bytes a pixel, so one copy does: 100 × 50 is 20000
    // bytes.
    std::memcpy(VIPS_IMAGE_ADDR(image.get(), 0, 0), canvas,
                static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    return image;
}

}  // namespace zelt
