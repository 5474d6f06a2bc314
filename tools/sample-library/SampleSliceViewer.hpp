#pragma once

// The chest CT disc's own viewer, as discs bring one: a small HTML page with its script and
// the slices it shows, in the disc's "3D" folder, paging through the slices with a slider.

#include <filesystem>

namespace zelt::sample {

// Writes the viewer into the chest CT study that writeImaging made under `root`.
void writeSliceViewer(const std::filesystem::path& root);

}  // namespace zelt::sample
