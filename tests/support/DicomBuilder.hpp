#pragma once

// Builds the bytes of DICOM files piece by piece, so that tests state exactly which
// elements, lengths and nesting a file has instead of relying on binary fixtures.
// Every function returns plain bytes; concatenate them to form a data set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// --- Pictures -------------------------------------------------------------------------

inline constexpr std::string_view jpegBaseline = "1.2.840.10008.1.2.4.50";
inline constexpr std::string_view jpeg2000 = "1.2.840.10008.1.2.4.90";
inline constexpr std::string_view rle = "1.2.840.10008.1.2.5";
inline constexpr std::string_view jpegLSLossless = "1.2.840.10008.1.2.4.80";
inline constexpr std::string_view jpegLSNearLossless = "1.2.840.10008.1.2.4.81";

// The image pixel attributes of group 0028, as US elements (explicit VR) or untyped ones
// (implicit VR), in tag order.
struct PixelFormat {
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsAllocated = 16;
    std::uint16_t bitsStored = 16;
    std::uint16_t pixelRepresentation = 0;  // 1: signed
    std::uint16_t samplesPerPixel = 1;
    std::string photometric = "MONOCHROME2";
    std::string frames;                     // (0028,0008) when not empty
    std::string intercept;                  // (0028,1052) when not empty
    std::string slope;                      // (0028,1053) when not empty
};
std::string pixelAttributes(const PixelFormat& format, bool explicitVR = true);

// 16-bit words, little-endian.
std::string words(const std::vector<std::uint16_t>& values);

// Native Pixel Data (7FE0,0010) of defined length (OW in explicit VR).
std::string nativePixelData(std::string_view bytes, bool explicitVR = true);

// Encapsulated Pixel Data: undefined length, the basic offset table item, one item per
// fragment and the sequence delimitation.
std::string encapsulatedPixelData(const std::vector<std::string>& fragments, std::string_view offsetTable = {});

// A grey picture compressed by libvips in the format of `suffix` (".jpg", ".j2k", ".png"):
// 8-bit samples when `sixteenBit` is false (values above 255 are cut), 16-bit otherwise.
std::string compressedPicture(int width, int height, const std::vector<std::uint16_t>& samples, bool sixteenBit,
                              std::string_view suffix);

// A JPEG-LS picture of 8-bit grey as its encoders lay it out: the start marker, the frame
// header (SOF55, FF F7), the scan header, coded bytes and the end marker. Its first bytes are a
// JPEG's; the coded bytes are not a real coding of any picture.
std::string jpegLSPicture(std::uint16_t width, std::uint16_t height);

}  // namespace zelt::test::dicom
