#pragma once

// Decodes one compressed DICOM fragment (JPEG, JPEG 2000 or PNG bytes) through libvips from
// memory into grey values, never through libvips's thread pool (see VipsInline); the call
// returns when the picture is decoded. Any other decoder libvips may carry is refused, so an
// untrusted fragment reaches only these. Stateless; may run on any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ZeltCore/imaging/SampleAllocator.hpp"
#include "ZeltCore/imaging/SampleConversion.hpp"

namespace zelt {

class FragmentDecoder final {
public:
    enum class Outcome { decoded, notDecodable };

    // The picture as 16-bit grey (8-bit pictures widened, colour made grey), each sample
    // mapped through `affine`, into `values` (resized to columns × rows), with its extremes.
    // notDecodable when no accepted decoder opens the bytes, the picture is not columns × rows,
    // or the decoder fails or warns about damage; `values` may then hold anything. The bytes are
    // read in place and must outlive the call.
    static Outcome decode(std::string_view bytes, std::int64_t columns, std::int64_t rows, samples::Affine affine,
                          std::vector<float, SampleAllocator<float>>& values, samples::Extremes& extremes);
};

}  // namespace zelt
