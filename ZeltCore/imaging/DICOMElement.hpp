#pragma once

// The one parser of DICOM data element headers, shared by the header reader of the imaging
// study index and the file reader of the viewer: little-endian numbers, explicit and implicit
// VR headers, and value text. Every read is checked against the bytes given; positions are
// 64-bit, so a position plus any 32-bit length never wraps. Stateless.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

struct DICOMElement {
    static constexpr std::uint32_t undefinedLength = 0xFFFFFFFF;
    static constexpr std::uint16_t itemGroup = 0xFFFE;
    static constexpr std::uint16_t item = 0xE000;
    static constexpr std::uint16_t itemDelimitation = 0xE00D;
    static constexpr std::uint16_t sequenceDelimitation = 0xE0DD;
    static constexpr std::uint32_t transferSyntaxUID = 0x00020010;
    static constexpr std::uint32_t pixelData = 0x7FE00010;
    static constexpr std::string_view implicitLittleEndian = "1.2.840.10008.1.2";
    // 128-byte preamble and "DICM".
    static constexpr std::uint64_t preambleAndMarker = 132;

    std::uint32_t tag = 0;       // group << 16 | element
    std::string_view vr;         // two bytes in explicit VR, empty in implicit VR
    std::uint32_t length = 0;    // may be undefinedLength
    std::uint64_t valueOffset = 0;

    std::uint16_t group() const { return static_cast<std::uint16_t>(tag >> 16); }
    std::uint16_t number() const { return static_cast<std::uint16_t>(tag & 0xFFFF); }
    bool hasUndefinedLength() const { return length == undefinedLength; }
    // Where a value of defined length ends (may lie beyond the bytes).
    std::uint64_t valueEnd() const { return valueOffset + length; }

    // The header at `position`: nothing when fewer than 8 bytes remain there, or 12 for an
    // explicit long-length VR (OB, OD, OF, OL, OW, SQ, UC, UR, UT, UN, OV, SV, UV).
    static std::optional<DICOMElement> at(std::string_view bytes, std::uint64_t position, bool explicitVR);

    static bool isLongLengthVR(std::string_view vr);

    // Bytes left at `position` (0 beyond the end).
    static std::uint64_t remaining(std::string_view bytes, std::uint64_t position) {
        return position < bytes.size() ? bytes.size() - position : 0;
    }

    // Little-endian numbers; the caller has checked that the bytes are there.
    static std::uint16_t u16(std::string_view bytes, std::uint64_t position) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + position;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    static std::uint32_t u32(std::string_view bytes, std::uint64_t position) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + position;
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }

    // A value as text: its bytes as ISO 8859-1 (given back as UTF-8) without leading and
    // trailing spaces and NULs.
    static std::string latin1Text(std::string_view value);
};

}  // namespace zelt
