#pragma once

// The one-line picture summary of an imaging study on the dashboard's imaging card, and which
// of its buttons the card offers.

#include <optional>
#include <string>

#include "ZeltCore/imaging/ImagingStudy.hpp"

namespace zeltara::dashboard {

// "240 slices in 3 series · 3D", "4 images", "120 DICOM images"; never empty.
std::string imageSummary(const zelt::ImagingStudy& study);

// The second button of a study: "View images" (mode "pictures") when it has single pictures,
// else "Slices" (mode "slices").
struct StudyButton {
    std::string title;
    std::string symbol;
    std::string mode;
    bool operator==(const StudyButton&) const = default;
};
StudyButton studyButton(const zelt::ImagingStudy& study);

}  // namespace zeltara::dashboard
