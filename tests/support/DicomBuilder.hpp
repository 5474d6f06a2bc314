#pragma once

// Builds the bytes of DICOM files piece by piece, so that tests state exactly which
// elements, lengths and nesting a file has instead of relying on binary fixtures.
// Every function returns plain bytes; concatenate them to form a data set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::test::dicom {

inline constexpr std::uint32_t undefinedLength = 0xFFFFFFFF;
inline constexpr std::string_view implicitLittleEndian = "1.2.840.10008.1.2";
inline constexpr std::string_view explicitLittleEndian = "1.2.840.10008.1.2.1";
inline constexpr std::string_view explicitBigEndian = "1.2.840.10008.1.2.2";

std::string le16(std::uint16_t value);
std::string le32(std::uint32_t value);

// Explicit VR: the header alone with any length (long-length VRs get two reserved bytes
// and a 32-bit length, others a 16-bit length, truncated to 16 bits).
std::string explicitHeader(std::uint16_t group, std::uint16_t element, std::string_view vr, std::uint32_t length);
// Explicit VR element whose length is the value's size, unpadded.
std::string explicitElement(std::uint16_t group, std::uint16_t element, std::string_view vr, std::string_view value);

// Implicit VR: tag and 32-bit length.
std::string implicitHeader(std::uint16_t group, std::uint16_t element, std::uint32_t length);
std::string implicitElement(std::uint16_t group, std::uint16_t element, std::string_view value);

// Items and delimiters, the same in both encodings.
std::string item(std::string_view content);           // defined length
std::string undefinedItem(std::string_view content);  // followed by an item delimitation
std::string itemDelimitation();
std::string sequenceDelimitation();

// Sequences whose `items` are made with item() or undefinedItem().
std::string explicitSequence(std::uint16_t group, std::uint16_t element, std::string_view items);
std::string explicitUndefinedSequence(std::uint16_t group, std::uint16_t element, std::string_view items);
std::string implicitSequence(std::uint16_t group, std::uint16_t element, std::string_view items);
std::string implicitUndefinedSequence(std::uint16_t group, std::uint16_t element, std::string_view items);

// The file meta group (explicit VR, with its group length). The transfer syntax UID is
// padded to even length with `padding`; nothing leaves the element out.
std::string fileMeta(std::optional<std::string_view> transferSyntax, char padding = '\0');

// 128 zero bytes, "DICM", then the meta group and the data set.
std::string part10(std::string_view meta, std::string_view dataSet);

}  // namespace zelt::test::dicom
