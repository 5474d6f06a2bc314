#pragma once

// What a disc export leaves beside the DICOM files for the viewers: the chest CT's slices as
// numbered PNGs and a second knee radiograph, each folder with its "PNG-export.json".

#include <cstdint>
#include <filesystem>

namespace zelt::sample {

// Adds to the studies that writeImaging made under `root`; returns the pictures written.
int writeImageExports(const std::filesystem::path& root);

// The grey level of `value` in the display window of `centre` and `width`.
std::uint8_t windowed(double value, double centre, double width);

}  // namespace zelt::sample
