/*
 * Writes plain files and encodes DICOM tag values into the bytes of a whole file. dicomFile() only
 * returns those bytes; put() can store them.
 */
#include "tests/support/MedicalFolder.hpp"

#include <fstream>
#include <stdexcept>

#include "tests/support/DicomBuilder.hpp"

namespace zelt::test {

namespace {

// Explicit VR writes this two-letter code into the element, so a tag whose type is not LO needs
// its own case here.
const char* representation(std::uint32_t tag) {
    switch (tag) {
        case DICOMHeader::studyDate: return "DA";
        case DICOMHeader::modality:
        case DICOMHeader::bodyPartExamined: return "CS";
        case DICOMHeader::seriesInstanceUID: return "UI";
        case DICOMHeader::seriesNumber: return "IS";
        default: return "LO";
    }
}

}  // namespace

void put(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string dicomFile(const DICOMHeader::Tags& tags) {
    std::string dataSet;  // the map is ordered by tag, as a data set must be
    for (const auto& [tag, value] : tags) {
        std::string padded = value;
        // DICOM values must have an even length. UIDs are filled with a zero byte, the other types
        // here with a space: "1.2.3" grows to six bytes, "CT" stays at two.
        if (padded.size() % 2) padded += tag == DICOMHeader::seriesInstanceUID ? '\0' : ' ';
        dataSet += dicom::explicitElement(static_cast<std::uint16_t>(tag >> 16), static_cast<std::uint16_t>(tag & 0xFFFF),
                                          representation(tag), padded);
    }
    return dicom::part10(dicom::fileMeta(dicom::explicitLittleEndian), dataSet);
}

}  // namespace zelt::test
