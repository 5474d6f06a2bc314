#pragma once

// The slice browser's rules, apart from its widgets: which series is chosen, where paging
// stops, what a drag does, and the texts.

#include <string>
#include <vector>

#include "ZeltCore/imaging/ImageStack.hpp"

namespace zeltara::slices {

// Dragging this many points up or down moves one slice.
inline constexpr double dragStepPoints = 8;

// The first stack with more than 10 files, else the first; empty without stacks.
std::string defaultStackID(const std::vector<zelt::ImageStack>& stacks);
// The stack whose id is `id`, else the first; none without stacks.
const zelt::ImageStack* chosenStack(const std::vector<zelt::ImageStack>& stacks, const std::string& id);
// Where a series opens: its middle slice.
int middleIndex(int count);
// One slice on (delta +1) or back (−1), kept within 0 … count − 1.
int stepped(int index, int delta, int count);
// The step of a drag that has moved `translation` points down (negative: up) since it began.
int dragStep(double translation);
// Whether slice `index` is one of the two neighbours of the one shown.
bool isNeighbour(int index, int shown);

// "Axial · 240 images"
std::string pickerTitle(const zelt::ImageStack& stack);
// "12 / 240"
std::string counterText(int index, int count);
// "Slice 12 of 240, Axial"
std::string accessibleName(int index, const zelt::ImageStack* stack);

inline constexpr const char* caption =
    "Viewing copies exported from the DICOM CD. Use the arrow keys, drag up/down, or the slider to move through "
    "slices.";
inline constexpr const char* openTip = "Open this slice in the image viewer";

}  // namespace zeltara::slices
