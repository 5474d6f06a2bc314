#pragma once

// Decodes a compressed DICOM fragment that is a grey 8-bit JPEG (what radiographs and most
// compressed studies hold) straight through libjpeg-turbo, a strip of rows at a time into the
// frame's values. The general decoder (FragmentDecoder) gives the same values for such a
// picture through libvips, but its image pipeline hands rows between threads and copies the
// whole picture once more, which made a large frame take far longer than the decoding itself.
// Stateless; may run on any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ZeltCore/imaging/SampleAllocator.hpp"
#include "ZeltCore/imaging/SampleConversion.hpp"

namespace zelt {

class JPEGFragmentDecoder final {
public:
    // True when `bytes` are a grey 8-bit JPEG of columns × rows that decoded: its samples,
    // widened to 16 bits as FragmentDecoder widens them and mapped through `affine`, are in
    // `values` (resized to columns × rows) with their extremes. False for anything else (another
    // kind of picture, another size, damaged data), which is then FragmentDecoder's to judge;
    // `values` may then hold anything. The bytes are read in place and must outlive the call.
    static bool decode(std::string_view bytes, std::int64_t columns, std::int64_t rows, samples::Affine affine,
                       std::vector<float, SampleAllocator<float>>& values, samples::Extremes& extremes);
};

}  // namespace zelt
