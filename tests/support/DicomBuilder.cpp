/*
 * Composes DICOM bytes from the bottom up: little-endian integers form tags and headers, headers
 * and values form elements, and these form items, sequences, the meta group and pixel data. The
 * functions share no state, and each returns a string that the caller joins to others. Lengths are
 * measured from the finished content, so nested parts must be built from the inside out. Values
 * mostly go in as given, which lets a test write odd lengths or unusual nesting. The picture
 * functions supply compressed fragments for the encapsulated form.
 */
#include "tests/support/DicomBuilder.hpp"

#include <vips/vips.h>

#include <algorithm>
#include <stdexcept>

#include "ZeltCore/platform/VipsRuntime.hpp"

namespace zelt::test::dicom {

namespace {

// These value representations take a 12-byte header (tag, VR, two reserved bytes, 32-bit length);
// the others take 8 bytes with a 16-bit length. A wrong answer here would shift everything that
// follows the header.
bool isLongLength(std::string_view vr) {
    for (const std::string_view candidate : {"OB", "OD", "OF", "OL", "OW", "SQ", "UC", "UR", "UT", "UN", "OV", "SV", "UV"}) {
        if (vr == candidate) return true;
    }
    return false;
}

// Group before element, each little-endian: (7FE0,0010) becomes E0 7F 10 00.
std::string tag(std::uint16_t group, std::uint16_t element) { return le16(group) + le16(element); }

std::uint32_t sizeOf(std::string_view bytes) {
    // The largest 32-bit value is excluded too, as it would be read as the mark for undefined
    // length.
    if (bytes.size() >= undefinedLength) throw std::length_error("DICOM value too long");
    return static_cast<std::uint32_t>(bytes.size());
}

}  // namespace

std::string le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(std::uint32_t value) {
    // Low word first: 0x12345678 becomes 78 56 34 12.
    return le16(static_cast<std::uint16_t>(value & 0xFFFF)) + le16(static_cast<std::uint16_t>(value >> 16));
}

std::string explicitHeader(std::uint16_t group, std::uint16_t element, std::string_view vr, std::uint32_t length) {
    if (vr.size() != 2) throw std::invalid_argument("a value representation has two bytes");
    std::string header = tag(group, element) + std::string(vr);
    if (isLongLength(vr)) return header + le16(0) + le32(length);
    // The cut is deliberate room for headers that lie: 0x10002 is written as 2, and no value is
    // checked against it.
    return header + le16(static_cast<std::uint16_t>(length));
}

std::string explicitElement(std::uint16_t group, std::uint16_t element, std::string_view vr, std::string_view value) {
    // Refused here because the header would silently keep only the low 16 bits of the length.
    if (!isLongLength(vr) && value.size() > 0xFFFF) throw std::length_error("value too long for a short VR");
    return explicitHeader(group, element, vr, sizeOf(value)) + std::string(value);
}

std::string implicitHeader(std::uint16_t group, std::uint16_t element, std::uint32_t length) {
    return tag(group, element) + le32(length);
}

std::string implicitElement(std::uint16_t group, std::uint16_t element, std::string_view value) {
    // Without a VR each length has 32 bits, so the 16-bit limit of short explicit elements does
    // not apply.
    return implicitHeader(group, element, sizeOf(value)) + std::string(value);
}

std::string item(std::string_view content) { return tag(0xFFFE, 0xE000) + le32(sizeOf(content)) + std::string(content); }

std::string undefinedItem(std::string_view content) {
    // The undefined length tells a reader to go on to the delimiter, so nothing here measures the
    // content.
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
    // Implicit VR has no mark for a sequence: a reader can tell it from other elements only by
    // knowing the tag.
    return implicitElement(group, element, items);
}

std::string implicitUndefinedSequence(std::uint16_t group, std::uint16_t element, std::string_view items) {
    return implicitHeader(group, element, undefinedLength) + std::string(items) + sequenceDelimitation();
}

std::string fileMeta(std::optional<std::string_view> transferSyntax, char padding) {
    // The explicit size keeps the leading zero byte, at which a plain literal would end.
    std::string elements = explicitElement(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    // The UID has 25 characters; the zero byte makes its length even.
    elements += explicitElement(0x0002, 0x0002, "UI", std::string("1.2.840.10008.5.1.4.1.1.2") + '\0');
    if (transferSyntax) {
        std::string uid(*transferSyntax);
        if (uid.size() % 2 != 0) uid += padding;
        elements += explicitElement(0x0002, 0x0010, "UI", uid);
    }
    // The group length counts only what follows its own element, so it is computed last and placed
    // first. With a transfer syntax of 17 characters, padded to 18, the elements take 14 + 34 + 26
    // = 74 bytes, and 74 is written.
    return explicitElement(0x0002, 0x0000, "UL", le32(sizeOf(elements))) + elements;
}

std::string part10(std::string_view meta, std::string_view dataSet) {
    // Appended in place: the chain of temporaries made GCC's -O3 array-bounds check misfire.
    std::string file(128, '\0');
    file += "DICM";
    file += meta;
    file += dataSet;
    return file;
}

std::string pixelAttributes(const PixelFormat& format, bool explicitVR) {
    const auto us = [explicitVR](std::uint16_t element, std::uint16_t value) {
        return explicitVR ? explicitElement(0x0028, element, "US", le16(value)) : implicitElement(0x0028, element, le16(value));
    };
    const auto text = [explicitVR](std::uint16_t element, std::string_view vr, std::string value) {
        // Text is padded to even length with a space: "MONOCHROME2" grows from 11 to 12 bytes.
        if (value.size() % 2) value += ' ';
        return explicitVR ? explicitElement(0x0028, element, vr, value) : implicitElement(0x0028, element, value);
    };
    std::string elements = us(0x0002, format.samplesPerPixel) + text(0x0004, "CS", format.photometric);
    if (!format.frames.empty()) elements += text(0x0008, "IS", format.frames);
    // The element after bits stored is the highest bit's index, so 12 stored bits give 11. New
    // attributes must go in by ascending tag, as a data set requires.
    elements += us(0x0010, format.rows) + us(0x0011, format.columns) + us(0x0100, format.bitsAllocated) +
                us(0x0101, format.bitsStored) + us(0x0102, static_cast<std::uint16_t>(format.bitsStored - 1)) +
                us(0x0103, format.pixelRepresentation);
    if (!format.intercept.empty()) elements += text(0x1052, "DS", format.intercept);
    if (!format.slope.empty()) elements += text(0x1053, "DS", format.slope);
    return elements;
}

std::string words(const std::vector<std::uint16_t>& values) {
    std::string bytes;
    bytes.reserve(values.size() * 2);
    for (const auto value : values) bytes += le16(value);
    return bytes;
}

std::string nativePixelData(std::string_view bytes, bool explicitVR) {
    return explicitVR ? explicitElement(0x7FE0, 0x0010, "OW", bytes) : implicitElement(0x7FE0, 0x0010, bytes);
}

std::string encapsulatedPixelData(const std::vector<std::string>& fragments, std::string_view offsetTable) {
    // The offset table item is written even when empty, with length 0, because a reader takes the
    // first item for the table. Fragments are not padded, so an odd one gives an odd item length.
    std::string bytes = explicitHeader(0x7FE0, 0x0010, "OB", undefinedLength) + item(offsetTable);
    for (const auto& fragment : fragments) bytes += item(fragment);
    return bytes + sequenceDelimitation();
}

std::string compressedPicture(int width, int height, const std::vector<std::uint16_t>& samples, bool sixteenBit,
                              std::string_view suffix) {
    if (!zelt::vips::ready()) throw std::runtime_error("libvips did not start");
    if (samples.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("one sample per pixel");
    }
    std::string memory;
    if (sixteenBit) {
        // The samples keep the machine's byte order, which is what libvips expects of pixels in
        // memory.
        memory = std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    } else {
        // Clamped rather than wrapped: 300 becomes 255, not 44.
        for (const auto value : samples) memory += static_cast<char>(std::min<std::uint16_t>(value, 255));
    }
    // libvips does not copy this memory, so `memory` must stay alive and unchanged until the image
    // is released.
    VipsImage* image = vips_image_new_from_memory(memory.data(), memory.size(), width, height, 1,
                                                  sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    if (!image) throw std::runtime_error(vips_error_buffer());
    // Marks the single band as grey, so that the saver does not have to guess what it holds.
    image->Type = sixteenBit ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    void* buffer = nullptr;
    std::size_t length = 0;
    const std::string format(suffix);
    // The quality option goes to the JPEG saver alone; the other formats use their defaults.
    const int failed = suffix == ".jpg" ? vips_image_write_to_buffer(image, format.c_str(), &buffer, &length, "Q", 95, nullptr)
                                        : vips_image_write_to_buffer(image, format.c_str(), &buffer, &length, nullptr);
    g_object_unref(image);
    if (failed) {
        const std::string message = vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error("cannot compress a picture: " + message);
    }
    // The buffer belongs to the caller: it is copied first, then freed with GLib's own function.
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

std::string jpegLSPicture(std::uint16_t width, std::uint16_t height) {
    // JPEG markers and sizes are big-endian, unlike the DICOM bytes around them.
    const auto be16 = [](std::uint16_t value) {
        return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    };
    // Frame: 8 bits, height, width, one component (id 1, sampling 1 × 1, no table).
    const std::string frame = std::string("\xFF\xF7\x00\x0B\x08", 5) + be16(height) + be16(width) +
                              std::string("\x01\x01\x11\x00", 4);
    // Scan: one component, no mapping table, lossless (NEAR 0), not interleaved, no shift.
    const std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    // Segment lengths count their own two bytes but not the marker: the frame's is 2 + 1 + 2 + 2 +
    // 1 + 3 = 11 and the scan's 8. The literals need explicit sizes because they contain zero
    // bytes. The coded bytes hold no FF, so none can be taken for a marker.
    return std::string("\xFF\xD8", 2) + frame + scan + std::string("\xE0\x00\x3C\x7F\x80\x00", 6) +
           std::string("\xFF\xD9", 2);
}

}  // namespace zelt::test::dicom
