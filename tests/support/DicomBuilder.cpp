#include "tests/support/DicomBuilder.hpp"

#include <stdexcept>

namespace zelt::test::dicom {

namespace {

bool isLongLength(std::string_view vr) {
    for (const std::string_view candidate : {"OB", "OD", "OF", "OL", "OW", "SQ", "UC", "UR", "UT", "UN", "OV", "SV", "UV"}) {
        if (vr == candidate) return true;
    }
    return false;
}

std::string tag(std::uint16_t group, std::uint16_t element) { return le16(group) + le16(element); }

std::uint32_t sizeOf(std::string_view bytes) {
    if (bytes.size() >= undefinedLength) throw std::length_error("DICOM value too long");
    return static_cast<std::uint32_t>(bytes.size());
}

}  // namespace

std::string le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(std::uint32_t value) {
    return le16(static_cast<std::uint16_t>(value & 0xFFFF)) + le16(static_cast<std::uint16_t>(value >> 16));
}

std::string explicitHeader(std::uint16_t group, std::uint16_t element, std::string_view vr, std::uint32_t length) {
    if (vr.size() != 2) throw std::invalid_argument("a value representation has two bytes");
    std::string header = tag(group, element) + std::string(vr);
    if (isLongLength(vr)) return header + le16(0) + le32(length);
    return header + le16(static_cast<std::uint16_t>(length));
}

std::string explicitElement(std::uint16_t group, std::uint16_t element, std::string_view vr, std::string_view value) {
    if (!isLongLength(vr) && value.size() > 0xFFFF) throw std::length_error("value too long for a short VR");
    return explicitHeader(group, element, vr, sizeOf(value)) + std::string(value);
}

std::string implicitHeader(std::uint16_t group, std::uint16_t element, std::uint32_t length) {
    return tag(group, element) + le32(length);
}

std::string implicitElement(std::uint16_t group, std::uint16_t element, std::string_view value) {
    return implicitHeader(group, element, sizeOf(value)) + std::string(value);
}

std::string item(std::string_view content) { return tag(0xFFFE, 0xE000) + le32(sizeOf(content)) + std::string(content); }

std::string undefinedItem(std::string_view content) {
    return tag(0xFFFE, 0xE000) + le32(undefinedLength) + std::string(content) + itemDelimitation();
}

std::string itemDelimitation() { return tag(0xFFFE, 0xE00D) + le32(0); }

std::string sequenceDelimitation() { return tag(0xFFFE, 0xE0DD) + le32(0); }

std::string explicitSequence(std::uint16_t group, std::uint16_t element, std::string_view items) {
    return explicitElement(group, element, "SQ", items);
}

std::string explicitUndefinedSequence(std::uint16_t group, std::uint16_t element, std::string_view items) {
    return explicitHeader(group, element, "SQ", undefinedLength) + std::string(items) + sequenceDelimitation();
}

std::string implicitSequence(std::uint16_t group, std::uint16_t element, std::string_view items) {
    return implicitElement(group, element, items);
}

std::string implicitUndefinedSequence(std::uint16_t group, std::uint16_t element, std::string_view items) {
    return implicitHeader(group, element, undefinedLength) + std::string(items) + sequenceDelimitation();
}

std::string fileMeta(std::optional<std::string_view> transferSyntax, char padding) {
    std::string elements = explicitElement(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    elements += explicitElement(0x0002, 0x0002, "UI", std::string("1.2.840.10008.5.1.4.1.1.2") + '\0');
    if (transferSyntax) {
        std::string uid(*transferSyntax);
        if (uid.size() % 2 != 0) uid += padding;
        elements += explicitElement(0x0002, 0x0010, "UI", uid);
    }
    return explicitElement(0x0002, 0x0000, "UL", le32(sizeOf(elements))) + elements;
}

std::string part10(std::string_view meta, std::string_view dataSet) {
    return std::string(128, '\0') + "DICM" + std::string(meta) + std::string(dataSet);
}

}  // namespace zelt::test::dicom
