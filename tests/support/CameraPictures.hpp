#pragma once

// Photos and scans as real folders hold them: sound files with the quirks that cameras, phones
// and editors leave in them, and the same files cut short or corrupt. Written by libvips and
// then edited byte by byte. The reference: libvips's own decode of a whole file, with the
// tolerance Zelt opens pictures with.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelt::test {

struct PictureFile {
    std::string name;  // its extension is its kind's
    std::string bytes;
    bool damaged = false;  // cut short or corrupt, as made
};

// About twenty files of `width` × `height` pixels of a photo-like picture (gradients and
// noise, so that its compressed data fills the file):
// - sound: JPEG as a camera writes it (EXIF, turned), progressive, CMYK, with zero bytes of
//   padding after its EXIF or before the end marker of a progressive one (decoders warn about
//   them), with a phone's trailer (a second JPEG and bytes) after its end; PNG of 16 bits with transparency,
//   interlaced, with private chunks and bytes after its end, without its end chunk; TIFF (LZW); GIF;
// - damaged: most of those cut in half or near their end, and a PNG with a run of its image
//   data overwritten.
std::vector<PictureFile> cameraPictures(int width = 200, int height = 150);
// The bytes of the one of cameraPictures() named `name` ("camera-half.jpg").
std::string cameraPicture(const std::string& name, int width = 200, int height = 150);

// A JPEG of `width` × `height` pixels of the same photo-like picture, as a camera's baseline
// file or a progressive one, written by libvips at quality 90.
std::string photoJPEG(int width, int height, bool progressive);

// The mean of each of red, green and blue over libvips's own decode of the whole file, as 8-bit
// sRGB with transparency laid on white; nothing when libvips refuses it. libvips opens the file
// as Zelt does (sequential reading, failing on truncation and errors) and computes the picture
// through its own pipeline (its thread pool, one thread): call it where that pool may run.
std::optional<std::array<double, 3>> libvipsMeans(const std::filesystem::path& file);

// A 16-bit grey PNG of `samples` (row by row) written byte by byte, its image data stored
// uncompressed: made without libvips, so without the threads of its pool.
std::string plainPNG(int width, int height, const std::vector<std::uint16_t>& samples);

}  // namespace zelt::test
