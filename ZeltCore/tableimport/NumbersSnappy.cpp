/*
 * Unpacks a part chunk by chunk into one growing string. Each chunk's Snappy block is a run of
 * tagged elements, either literal bytes or copies of output already written. The size limit is
 * tested before each element is written and covers the whole stream, because all chunks append to
 * the same string.
 */
#include "ZeltCore/tableimport/NumbersArchive.hpp"

#include "ZeltCore/tableimport/SpreadsheetLimits.hpp"

namespace zelt::Spreadsheet {

// The bytes 01 02 00 give 1 + 2 * 256 = 513. `count` may be at most 8.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

void snappy(std::string_view block, std::string& output, std::uint64_t maxOutput) {
    const std::size_t base = output.size();  // copies reach back only into this block's output
    std::size_t at = 0;
    while (at < block.size() && (static_cast<unsigned char>(block[at]) & 0x80) != 0) ++at;
    if (at >= block.size()) return;
    ++at;  // the stated length's last byte

    auto grow = [&](std::uint64_t length) {
        // The first test keeps `maxOutput - length` from wrapping below zero.
        if (length > maxOutput || output.size() > maxOutput - length) throwTooLarge(maxOutput);
    };
    while (at < block.size()) {
        const auto tag = static_cast<unsigned char>(block[at++]);
        const unsigned kind = tag & 3u;
        if (kind == 0) {
            // Tag 0x08 means 3 literal bytes. Results 61 to 64 mean that 1 to 4 length bytes
            // follow: tag 0xF0 with the byte 99 gives 100 literal bytes.
            std::uint64_t length = (tag >> 2) + 1u;
            if (length > 60) {
                const std::size_t lengthBytes = length - 60;
                if (block.size() - at < lengthBytes) return;
                length = littleEndian(block, at, lengthBytes) + 1;
                at += lengthBytes;
            }
            if (block.size() - at < length) return;
            grow(length);
            output.append(block.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
            continue;
        }
        std::uint64_t length = 0;
        std::uint64_t offset = 0;
        if (kind == 1) {
            if (block.size() - at < 1) return;
            // Tag 0x25 followed by 0x10 copies 1 + 4 = 5 bytes from offset 256 + 16 = 272.
            length = ((tag >> 2) & 7u) + 4u;
            offset = (static_cast<std::uint64_t>(tag >> 5) << 8) | static_cast<unsigned char>(block[at]);
            at += 1;
        } else {
            const std::size_t offsetBytes = kind == 2 ? 2 : 4;
            if (block.size() - at < offsetBytes) return;
            length = (tag >> 2) + 1u;
            offset = littleEndian(block, at, offsetBytes);
            at += offsetBytes;
        }
        const std::size_t written = output.size() - base;
        if (offset == 0 || offset > written) return;
        grow(length);
        // Byte by byte: an offset shorter than the length repeats the pattern.
        std::size_t from = output.size() - static_cast<std::size_t>(offset);
        // With "ab" written, offset 2 and length 5 append "ababa". An index is used because
        // push_back may move the buffer.
        for (std::uint64_t i = 0; i < length; ++i) output.push_back(output[from++]);
    }
}

std::string decompressedStream(std::string_view part, std::uint64_t maxOutput) {
    std::string stream;
    std::size_t at = 0;
    while (part.size() - at >= 4) {
        const std::size_t length = static_cast<std::size_t>(littleEndian(part, at + 1, 3));
        at += 4;
        if (part.size() - at < length) break;
        // A block that ends early keeps what it wrote, and the next chunk is still read, since
        // `at` moves by the stated length.
        snappy(part.substr(at, length), stream, maxOutput);
        at += length;
    }
    return stream;
}

}  // namespace zelt::Spreadsheet
