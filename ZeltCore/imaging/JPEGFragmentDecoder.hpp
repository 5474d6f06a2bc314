#pragma once

// Decodes a compressed DICOM fragment that is a grey 8-bit JPEG (what radiographs and most
// compressed studies hold) straight through libjpeg-turbo, a strip of rows at a time into the
// frame's values. The general decoder (FragmentDecoder) gives the same values for such a
// picture through libvips, whose image pipeline around the same library costs more than the
// decoding itself on a large frame. Stateless; may run on any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ZeltCore/imaging/SampleAllocator.hpp"
#include "ZeltCore/imaging/SampleConversion.hpp"

namespace zelt {

class JPEGFragmentDecoder final {
public:
    enum class Outcome {
        decoded,
        // Not a JPEG, or a whole JPEG header of the frame's size that is not grey 8-bit (colour):
        // the general decoder's to judge.
        otherKind,
        // A JPEG that libjpeg-turbo does not read: of another size than the frame, or of a
        // process or precision it lacks (lossless, hierarchical, JPEG-LS, 12 bits). Never told
        // as damage.
        unsupported,
        // A JPEG cut short or corrupt: libjpeg-turbo failed on its data or went round damage in
        // it (a warning). No other decoder is to try it: libvips reads JPEG through the same
        // library, and a damaged picture is not handed to it twice.
        damaged,
    };

    // decoded when `bytes` are a grey 8-bit JPEG of columns × rows that decoded without an
    // error or a warning: its samples, widened to 16 bits as FragmentDecoder widens them and
    // mapped through `affine`, are in `values` (resized to columns × rows) with their extremes.
    // Otherwise `values` may hold anything. The bytes are read in place and must outlive the
    // call.
    static Outcome decode(std::string_view bytes, std::int64_t columns, std::int64_t rows, samples::Affine affine,
                          std::vector<float, SampleAllocator<float>>& values, samples::Extremes& extremes);

    // Whether `bytes` are a JPEG of columns × rows, of any kind libjpeg-turbo reads, that decodes
    // to its end without an error or a warning (damage the decoder went around): decoded, and
    // then the general decoder may take it; otherwise unsupported or damaged as decode() tells
    // them apart. Decodes the whole picture and keeps nothing.
    static Outcome check(std::string_view bytes, std::int64_t columns, std::int64_t rows);
};

}  // namespace zelt
