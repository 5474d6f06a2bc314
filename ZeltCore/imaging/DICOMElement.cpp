/*
 * Decodes one element header at a given position and turns value bytes into UTF-8 text. A caller
 * walks a data set by calling at again where the previous value ends. at checks how many bytes
 * remain before each use of u16 and u32, which check nothing themselves. The vr of an element is a
 * view into the bytes passed in, so they must outlive it.
 */
#include "ZeltCore/imaging/DICOMElement.hpp"

#include <array>

namespace zelt {

namespace {

constexpr std::array<std::string_view, 13> longLengthVRs{"OB", "OD", "OF", "OL", "OW", "SQ", "UC",
                                                         "UR", "UT", "UN", "OV", "SV", "UV"};

}  // namespace

bool DICOMElement::isLongLengthVR(std::string_view vr) {
    for (const auto candidate : longLengthVRs) {
        if (vr == candidate) return true;
    }
    return false;
}

std::optional<DICOMElement> DICOMElement::at(std::string_view bytes, std::uint64_t position, bool explicitVR) {
    if (remaining(bytes, position) < 8) return std::nullopt;
    DICOMElement element;
    // Two separate 16-bit numbers: the bytes 28 00 10 00 give 0x00280010, where one 32-bit read
    // would give 0x00100028.
    element.tag = (std::uint32_t{u16(bytes, position)} << 16) | u16(bytes, position + 2);
    if (!explicitVR) {
        element.length = u32(bytes, position + 4);
        element.valueOffset = position + 8;
        return element;
    }
    element.vr = bytes.substr(position + 4, 2);
    // A long-length VR is followed by two reserved bytes and a 32-bit length, which puts the value
    // at 12 and not at 8.
    if (isLongLengthVR(element.vr)) {
        if (remaining(bytes, position) < 12) return std::nullopt;
        element.length = u32(bytes, position + 8);
        element.valueOffset = position + 12;
    } else {
        element.length = u16(bytes, position + 6);
        element.valueOffset = position + 8;
    }
    return element;
}

std::string DICOMElement::latin1Text(std::string_view value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && (value[begin] == ' ' || value[begin] == '\0')) ++begin;
    while (end > begin && (value[end - 1] == ' ' || value[end - 1] == '\0')) --end;
    std::string text;
    text.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {  // ISO 8859-1 maps every byte to the code point of the same number
            // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes
            // C3 A9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

}  // namespace zelt
