#pragma once

// Whether libjpeg had to make up pixels of a JPEG: the decode libvips runs stops only at
// libjpeg's errors, and libjpeg tells of damaged scan data (a bad Huffman code, a segment that
// ends early, bytes it skipped to find its next marker) only by a warning, then fills the rest
// of the picture with grey or shifted blocks. libvips does not hand its decoder's warnings on,
// so the scan data is decoded here once more, reduced to an eighth (the cheapest decode that
// still reads every byte of it), counting libjpeg's warnings as they come.
//
// Warnings raised while the header is read (bytes of padding between its segments, as some
// cameras write) and bytes of padding before the end marker leave every pixel as stored: they
// are not damage. Neither is anything after the end marker, which libjpeg never reads.
//
// Stateless; may run on any thread.

#include <filesystem>
#include <optional>
#include <string>

namespace zelt {

class JPEGScanCheck final {
public:
    // libjpeg's words for the first warning raised while the scan data of the JPEG `file` is
    // decoded, or for the error that stopped it ("Corrupt JPEG data: bad Huffman code"); nothing
    // when every pixel decodes as stored.
    static std::optional<std::string> damage(const std::filesystem::path& file);
};

}  // namespace zelt
