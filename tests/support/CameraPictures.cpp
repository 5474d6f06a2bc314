/*
 * Generates photo-like pixels in memory, has libvips encode them, and edits the encoded strings
 * into sound and damaged picture files. The pixel generator has a fixed seed, so a given size
 * gives the same pixels in each run, and the damaged variants derive from the same encoded bytes
 * as the sound ones. Public functions that need libvips call start() before anything else, and the
 * helpers rely on that. plainPNG assembles its file by hand without libvips. Failures become
 * exceptions, except that libvipsMeans returns an empty optional for a file libvips cannot open or
 * decode.
 */
#include "tests/support/CameraPictures.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace zelt::test {

namespace {

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// If the start throws, call_once leaves the flag unset, so the next caller tries again.
void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (vips_init("zelt-tests") != 0) throw std::runtime_error("libvips did not start");
    });
}

[[noreturn]] void fail(const char* what) {
    // The error buffer is shared by the process and gathers text, so it is copied into the message
    // first and then cleared, or the next failure would repeat this one.
    const std::string message = std::string(what) + ": " + vips_error_buffer();
    vips_error_clear();
    throw std::runtime_error(message);
}

// The image an operation makes: `made(&out)` returns libvips's status.
template <class Operation>
Image made(const char* what, Operation operation) {
    VipsImage* out = nullptr;
    // A null image counts as a failure even with status 0: photoLike's operation returns 0
    // whatever happened and relies on this check.
    if (operation(&out) != 0 || !out) fail(what);
    return Image(out);
}

// Gradients across and down, and noise that a decoder cannot make up.
Image photoLike(int width, int height, int bands) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                   static_cast<std::size_t>(bands));
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top five bits are taken because the low bits of such a generator repeat after
            // short periods.
            const int jitter = static_cast<int>(noise >> 27);  // 0 to 31
            // Each value fits a byte, so the cast below never wraps: the first two reach at most
            // 199 + 31 = 230, the third falls no lower than 255 - 149 - 31 = 75, and the fourth
            // stays between 80 and 229.
            const int values[4] = {x * 200 / width + jitter, y * 200 / height + jitter, 255 - x * 150 / width - jitter,
                                   80 + (x + y) * 150 / (width + height)};
            for (int band = 0; band < bands; ++band) pixels.push_back(static_cast<std::uint8_t>(values[band]));
        }
    }
    // libvips takes its own copy of the pixels, since the vector is gone once this function
    // returns.
    return made("picture", [&](VipsImage** out) {
        *out = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR);
        return 0;
    });
}

// The suffix picks the format and, in brackets, the save options. libvips allocates the buffer and
// leaves it to the caller, who frees it with g_free.
std::string saved(VipsImage* image, const char* suffix) {
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_image_write_to_buffer(image, suffix, &buffer, &length, nullptr) != 0) fail(suffix);
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

// Relabels without converting pixels: the copy gets the new interpretation, and metadata is set on
// the copy so that the source image stays as it was. An orientation of 0 sets no tag.
Image with(VipsImage* in, VipsInterpretation interpretation, int orientation = 0) {
    Image copy =
        made("copy", [&](VipsImage** out) { return vips_copy(in, out, "interpretation", interpretation, nullptr); });
    if (orientation > 0) vips_image_set_int(copy.get(), VIPS_META_ORIENTATION, orientation);
    return copy;
}

// Where the JPEG segment with `marker` ends (its bytes up to the next marker); npos when none.
std::size_t segmentEnd(const std::string& jpeg, unsigned char marker) {
    // Skips the two-byte start marker; from there each segment is FF, a code and a big-endian
    // length.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto code = static_cast<unsigned char>(jpeg[at + 1]);
        // After the start of scan comes compressed data without segment lengths, so the walk
        // cannot go on.
        if (code == 0xDA) break;
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                                   static_cast<unsigned char>(jpeg[at + 3]);
        // The length counts its own two bytes but not the marker's two. A segment at 2 with length
        // 16 ends at 2 + 2 + 16 = 20.
        at += 2 + length;
        if (code == marker) return at;
    }
    return std::string::npos;
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string be32(std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
    // The length covers the data alone, while the checksum covers type and data.
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

std::string cut(const std::string& bytes, double kept) {
    return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * kept));
}

}  // namespace

std::vector<PictureFile> cameraPictures(int width, int height) {
    start();
    const Image rgb = photoLike(width, height, 3);
    // The fourth band serves as black in the CMYK file and as alpha in the 16-bit PNG.
    const Image rgba = photoLike(width, height, 4);

    // Orientation 6 asks a viewer for a quarter turn. Saving it also creates the EXIF segment
    // (0xE1) that the padded variant needs: without one, segmentEnd gives npos and the insert
    // throws.
    const std::string camera = saved(with(rgb.get(), VIPS_INTERPRETATION_sRGB, 6).get(), ".jpg[Q=90]");
    const std::string progressive = saved(rgb.get(), ".jpg[Q=90,interlace]");
    const std::string cmyk = saved(with(rgba.get(), VIPS_INTERPRETATION_CMYK).get(), ".jpg[Q=90]");
    const std::string small = saved(photoLike(40, 30, 3).get(), ".jpg");
    std::string paddedExif = camera;
    paddedExif.insert(segmentEnd(camera, 0xE1), std::string(2, '\0'));
    std::string paddedEnd = progressive;
    // The last two bytes are the end marker, so the zeros land just before it.
    paddedEnd.insert(paddedEnd.size() - 2, std::string(4, '\0'));

    const Image wide = made("cast", [&](VipsImage** out) { return vips_cast_ushort(rgba.get(), out, nullptr); });
    // 257 stretches 8 bits over 16 exactly: 255 becomes 65535 and 128 becomes 32896. The result is
    // floating point, hence the cast back to 16 bits.
    const Image deepValues =
        made("scale", [&](VipsImage** out) { return vips_linear1(wide.get(), out, 257, 0, nullptr); });
    const Image deepWords =
        made("cast", [&](VipsImage** out) { return vips_cast_ushort(deepValues.get(), out, nullptr); });
    const std::string deep = saved(with(deepWords.get(), VIPS_INTERPRETATION_RGB16).get(), ".png[bitdepth=16]");
    const std::string interlaced = saved(rgb.get(), ".png[interlace]");
    const std::string plain = saved(rgb.get(), ".png");
    // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of checksum.
    const std::size_t afterHeader = 8 + 25;  // the signature and IHDR
    // A lower-case first letter marks a chunk as ancillary, so decoders that do not know it skip
    // it.
    const std::string oddChunks = plain.substr(0, afterHeader) + pngChunk("prVt", "private data") +
                                  pngChunk("vpAg", std::string(9, '\0')) + plain.substr(afterHeader) +
                                  "bytes after the end chunk";
    std::string corrupt = deep;
    // Overwrites 64 bytes from the middle without changing the file's length; the file must hold
    // at least 128 bytes.
    for (std::size_t i = deep.size() / 2; i < deep.size() / 2 + 64; ++i) corrupt[i] = static_cast<char>(i * 37);
    const std::string tiff = saved(rgb.get(), ".tif[compression=lzw,predictor=horizontal]");
    const std::string gif = saved(rgb.get(), ".gif");

    // Entries without a third value count as sound. The missing end chunk is 12 bytes, since IEND
    // has no data, and all image data stays in place.
    return {
        {"camera.jpg", camera},
        {"progressive.jpg", progressive},
        {"cmyk.jpg", cmyk},
        {"padded-exif.jpg", paddedExif},
        {"progressive-padded-end.jpg", paddedEnd},
        {"phone-trailer.jpg", camera + small + "SEFH trailer of a phone"},
        {"deep.png", deep},
        {"interlaced.png", interlaced},
        {"odd-chunks.png", oddChunks},
        {"no-end-chunk.png", plain.substr(0, plain.size() - 12)},
        {"scan.tif", tiff},
        {"still.gif", gif},
        {"camera-half.jpg", cut(camera, 0.5), true},
        {"camera-near-end.jpg", cut(camera, 0.9), true},
        {"progressive-half.jpg", cut(progressive, 0.5), true},
        {"cmyk-half.jpg", cut(cmyk, 0.5), true},
        {"deep-half.png", cut(deep, 0.5), true},
        {"deep-near-end.png", cut(deep, 0.9), true},
        {"interlaced-half.png", cut(interlaced, 0.5), true},
        {"corrupt-data.png", corrupt, true},
        {"scan-half.tif", cut(tiff, 0.5), true},
        {"still-half.gif", cut(gif, 0.5), true},
    };
}

std::string photoJPEG(int width, int height, bool progressive) {
    start();
    return saved(photoLike(width, height, 3).get(), progressive ? ".jpg[Q=90,interlace]" : ".jpg[Q=90]");
}

// Builds the whole set on each call, so a test that wants several pictures does better with
// cameraPictures(). An unknown name throws.
std::string cameraPicture(const std::string& name, int width, int height) {
    for (PictureFile& picture : cameraPictures(width, height)) {
        if (picture.name == name) return std::move(picture.bytes);
    }
    throw std::invalid_argument("no camera picture named " + name);
}

std::string plainPNG(int width, int height, const std::vector<std::uint16_t>& samples) {
    // Each row: filter type 0, then big-endian samples.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const std::uint16_t value =
                samples.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
            raw += static_cast<char>(value >> 8);
            raw += static_cast<char>(value & 0xFF);
        }
    }
    // A zlib stream of stored blocks, with its Adler-32 of the raw bytes.
    std::string zlib = "\x78\x01";
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 70000 raw bytes become a block of 65535 with final
    // flag 0 and one of 4465 with flag 1.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);
        // Low byte first, unlike the PNG fields, then the complement: a length of 5 is written 05
        // 00 FA FF.
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib += raw.substr(at, length);
    }
    zlib += be32(b << 16 | a);
    // The explicit length 5 keeps the zero bytes, at which a plain literal would end.
    const std::string header = be32(static_cast<std::uint32_t>(width)) + be32(static_cast<std::uint32_t>(height)) +
                               std::string("\x10\x00\x00\x00\x00", 5);  // 16 bits, grey
    return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) + pngChunk("IEND", "");
}

std::optional<std::array<double, 3>> libvipsMeans(const std::filesystem::path& file) {
    start();
    // Opening reads the header; with sequential access the pixels are decoded in one pass, when
    // they are written to memory below. A file cut after its header can therefore open here and
    // fail there.
    VipsImage* out = vips_image_new_from_file(file.c_str(), "fail_on", VIPS_FAIL_ON_ERROR, "access",
                                              VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!out) {
        vips_error_clear();
        return std::nullopt;
    }
    Image image(out);
    // Each operation holds its own reference to its input, so dropping ours on the old image is
    // enough.
    const auto step = [&](int failed) {
        if (failed != 0) throw std::runtime_error(std::string("libvips: ") + vips_error_buffer());
        image.reset(out);
    };
    step(vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr));
    // Comes after the sRGB conversion, so that 255 is white; on a 16-bit scale it would be nearly
    // black.
    if (vips_image_hasalpha(image.get())) {
        VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
        const int failed = vips_flatten(image.get(), &out, "background", white, nullptr);
        // Released before step(), which may throw.
        vips_area_unref(VIPS_AREA(white));
        step(failed);
    }
    step(vips_cast_uchar(image.get(), &out, nullptr));
    const int bands = vips_image_get_bands(image.get());
    if (bands != 3) throw std::runtime_error("libvips made " + std::to_string(bands) + " bands of " + file.string());
    // The thread count is a process-wide setting, so it is put back right after the write, whether
    // that worked or not.
    const int old = vips_concurrency_get();
    vips_concurrency_set(1);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    vips_concurrency_set(old);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    std::array<double, 3> means{};
    const auto* pixels = static_cast<const std::uint8_t*>(memory);
    // Samples are interleaved: bytes 0, 3, 6 are red. A 200 × 150 picture has 90000 bytes and thus
    // 30000 pixels to divide by.
    for (std::size_t i = 0; i < size; ++i) means[i % 3] += pixels[i];
    g_free(memory);
    const double count = static_cast<double>(size / 3);
    for (double& mean : means) mean /= count;
    return means;
}

}  // namespace zelt::test
