#pragma once

// One decoded grey frame of a DICOM file in the modality's units (after rescale), its
// automatic window and its 8-bit rendering for a window. An immutable plain value; its
// operations are pure and may run on any thread.

#include <optional>
#include <vector>

#include "ZeltCore/imaging/GreyImage.hpp"
#include "ZeltCore/imaging/SampleAllocator.hpp"

namespace zelt {

struct DICOMPixels {
    // A display window in the units of `values`.
    struct Window {
        double center = 0;
        double width = 1;
        bool operator==(const Window&) const = default;
    };

    using Values = std::vector<float, SampleAllocator<float>>;

    int width = 0;
    int height = 0;
    Values values;  // width × height, row by row from the top left
    float minimum = 0;
    float maximum = 0;
    bool invertedByDefault = false;  // MONOCHROME1: low values are shown white

    bool operator==(const DICOMPixels&) const = default;

    // About the 1st to the 99th percentile of (at most 400,000 sampled) values, from a
    // 1024-bin histogram; the extremes for 16 values or fewer.
    Window autoWindow() const;

    // The linear window of the DICOM standard as 8-bit grey (negated when `invert` differs
    // from invertedByDefault). Nothing only when the picture's memory cannot be had.
    std::optional<GreyImage> image(double center, double width, bool invert) const;
};

}  // namespace zelt
