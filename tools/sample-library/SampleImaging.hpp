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

// The phantoms the pictures are drawn from: the chest's Hounsfield units at (x, y) in mm on
// the slice at `t` (0 to 1 down the series), and the left knee radiograph's stored value at
// (x, y) in pixels of 240 x 320.
double chestPhantom(double x, double y, double t);
double kneePhantom(double x, double y);

}  // namespace zelt::sample
