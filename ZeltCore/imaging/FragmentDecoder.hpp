#pragma once

// Decodes one compressed DICOM fragment (JPEG, JPEG 2000 or PNG bytes) through libvips from
// memory into grey values, never through libvips's thread pool (see VipsInline); the call
// returns when the picture is decoded. Any other decoder libvips may carry is refused, so an
// untrusted fragment reaches only these. Stateless; may run on any thread, and read one
// picture on several (each thread writes its own rows of `values`; the extremes of its tiles
// are merged under a lock of the call's own).

#include <cstdint>
#include <string_view>
#include <vector>

#include "ZeltCore/imaging/SampleAllocator.hpp"
#include "ZeltCore/imaging/SampleConversion.hpp"

namespace zelt {

class FragmentDecoder final {
public:
    enum class Outcome {
        decoded,
        // No accepted decoder opens the bytes, or the picture is not columns × rows.
        notDecodable,
        // The decoder failed on the data or warned about damage in it: cut short or corrupt.
        damaged,
    };

    // The picture as 16-bit grey (8-bit pictures widened, colour made grey), each sample
    // mapped through `affine`, into `values` (resized to columns × rows), with its extremes,
    // read by `threads` threads (one where several frames are decoded at once, as a study's
    // are). Otherwise `values` may hold anything. The bytes are read in place and must outlive
    // the call.
    static Outcome decode(std::string_view bytes, std::int64_t columns, std::int64_t rows, samples::Affine affine,
                          std::vector<float, SampleAllocator<float>>& values, samples::Extremes& extremes,
                          int threads = 1);
};

}  // namespace zelt
