#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "ZeltCore/imaging/DICOMPixels.hpp"

// The texts of the DICOM viewer's details panel: which tags get a row and how each value is
// written.
namespace zeltara::dicomdetails {

struct Row {
    std::string label;
    std::string text;
    // The rows read from the file's tags: selectable text, one accessibility element.
    bool fromTag = false;
    bool operator==(const Row&) const = default;
};

// The display text of one tag of a file (dates, times, spacings and long decimals tidied).
std::string value(const zelt::DICOMFile& file, std::uint32_t tag);
// The panel's rows below its heading and above the file name; "Values in this image" only
// with decoded pixels.
std::vector<Row> rows(const zelt::DICOMFile& file, const zelt::DICOMPixels* pixels);

}  // namespace zeltara::dicomdetails
