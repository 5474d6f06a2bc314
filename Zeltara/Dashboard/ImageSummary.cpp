/*
 * Words the contents of an imaging study as one line and picks the button that fits it, with
 * pictures taking precedence over slices.
 */
#include "Zeltara/Dashboard/ImageSummary.hpp"
#include "ZeltCore/util/Plural.hpp"

#include <cstdint>
#include <vector>

namespace zeltara::dashboard {

std::string imageSummary(const zelt::ImagingStudy& study) {
    std::vector<std::string> parts;
    const std::vector<zelt::ImageStack> stacks = study.sliceStacks();
    std::size_t slices = 0;
    for (const zelt::ImageStack& stack : stacks) slices += stack.files.size();
    // Stacks of 100 and 140 files read "240 slices in 2 series"; stacks that hold no files add no
    // part at all.
    if (slices >= 1) parts.push_back(zelt::text::counted(static_cast<std::int64_t>(slices), "slice") + " in " + zelt::text::counted(static_cast<std::int64_t>(stacks.size()), "series", "series"));
    const std::size_t pictures = study.pictureFiles().size();
    if (pictures >= 1) {
        parts.push_back(zelt::text::counted(static_cast<std::int64_t>(pictures), "image"));
    } else if (parts.empty()) {
        // Reached only with neither slices nor pictures. The series' own image counts are summed
        // instead, and the part is added even at 0, which keeps the text from being empty.
        std::int64_t images = 0;
        for (const zelt::DicomSeries& series : study.dicomSeries) images += series.imageCount;
        parts.push_back(zelt::text::counted(images, "DICOM image"));
    }
    if (study.has3D()) parts.emplace_back("3D");
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " \u00B7 ") + part;
    return text;
}

StudyButton studyButton(const zelt::ImagingStudy& study) {
    if (!study.pictureFiles().empty()) return {"View images", "photo.on.rectangle", "pictures"};
    return {"Slices", "square.stack.3d.down.right", "slices"};
}

}  // namespace zeltara::dashboard
