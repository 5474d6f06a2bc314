#pragma once

// Files of a Medical folder for library tests: plain files and DICOM files of a radiology disc.

#include <filesystem>
#include <string>
#include <string_view>

#include "ZeltCore/imaging/DICOMHeader.hpp"

namespace zelt::test {

// Writes `bytes` to `file`, creating its folders first.
void put(const std::filesystem::path& file, std::string_view bytes);

// A DICOM file (preamble, "DICM" and file meta group) (explicit VR little endian) holding exactly the given top-level values.
std::string dicomFile(const DICOMHeader::Tags& tags);

}  // namespace zelt::test
