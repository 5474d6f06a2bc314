#pragma once

// The radiology of the sample library, written as real DICOM files: a small chest CT series
// of a body-shaped phantom and a knee radiograph with its PNG copy.

#include <filesystem>

namespace zelt::sample {

struct ImagingCounts {
    int studies = 0;
    int images = 0;
};

// Writes "CT hrudníka 2024" and "RTG kolena 2019" (each with a DICOMDIR) under `root`.
ImagingCounts writeImaging(const std::filesystem::path& root);

}  // namespace zelt::sample
