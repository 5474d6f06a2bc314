/*
 * Overwrites the modification times inside a zip archive with one fixed time. The whole file is
 * read into memory, the end record leads to the central directory, and each entry there leads to
 * its local header; both copies of the time are changed. Values are replaced in place and no
 * length changes, so the offsets stored in the archive stay valid. The file is written back only
 * after the last entry, so an error thrown on the way leaves it as it was.
 */
#include "tools/sample-library/ZipTimes.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ZeltCore/util/AtomicFile.hpp"

namespace zelt::sample {

namespace {

// Zip numbers are stored low byte first. The unsigned char casts keep bytes from 0x80 up from
// turning negative and spilling ones into the higher bits.
std::uint32_t read32(const std::string& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("a zip archive ends early");
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
std::uint16_t read16(const std::string& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::runtime_error("a zip archive ends early");
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
void write16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// 2020-01-01 00:00 in MS-DOS form.
constexpr std::uint16_t dosTime = 0;
// Year since 1980 from bit 9, month from bit 5, day in the lowest bits: 40 * 512 + 32 + 1 = 20513.
constexpr std::uint16_t dosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

// Extended timestamps (0x5455) in an extra field get the same fixed time.
void fixExtra(std::string& bytes, std::size_t at, std::size_t length) {
    std::size_t i = at;
    // Each record is a two-byte id, a two-byte size and that many bytes of data; a rest too short
    // for the four-byte head is left alone.
    while (i + 4 <= at + length) {
        const std::uint16_t id = read16(bytes, i);
        const std::uint16_t size = read16(bytes, i + 2);
        if (id == 0x5455 && size >= 5) {
            // The data starts with a flag byte, so the times begin at i + 5: size 5 holds one
            // time, size 13 holds three.
            for (std::size_t t = i + 5; t + 4 <= i + 4 + size; t += 4) {
                // 1577836800: 2020-01-01T00:00:00Z
                const std::uint32_t fixedTime = 1577836800u;
                for (int b = 0; b < 4; ++b) bytes[t + b] = static_cast<char>((fixedTime >> (8 * b)) & 0xFF);
            }
        }
        i += 4 + size;
    }
}

}  // namespace

void fixZipTimes(const std::filesystem::path& file) {
    auto read = readFile(file);
    if (!read) throw std::runtime_error("cannot read " + file.string());
    std::string bytes = std::move(*read);
    // Searched from the back, because the end record follows all entries and the same bytes may
    // occur earlier in packed data.
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) throw std::runtime_error("not a zip archive: " + file.string());
    const std::uint16_t entries = read16(bytes, end + 10);
    std::size_t central = read32(bytes, end + 16);
    for (std::uint16_t e = 0; e < entries; ++e) {
        if (read32(bytes, central) != 0x02014b50) throw std::runtime_error("a damaged zip directory: " + file.string());
        write16(bytes, central + 12, dosTime);
        write16(bytes, central + 14, dosDate);
        const std::uint16_t nameLength = read16(bytes, central + 28);
        const std::uint16_t extraLength = read16(bytes, central + 30);
        const std::uint16_t commentLength = read16(bytes, central + 32);
        fixExtra(bytes, central + 46 + nameLength, extraLength);
        const std::size_t local = read32(bytes, central + 42);
        if (read32(bytes, local) != 0x04034b50) throw std::runtime_error("a damaged zip entry: " + file.string());
        write16(bytes, local + 10, dosTime);
        write16(bytes, local + 12, dosDate);
        // The local header has its own name and extra lengths, as its extra field may differ from
        // the central one.
        fixExtra(bytes, local + 30 + read16(bytes, local + 26), read16(bytes, local + 28));
        // Steps over the 46 fixed bytes and the three variable parts: lengths 8, 9 and 0 move on
        // by 63.
        central += 46 + nameLength + extraLength + commentLength;
    }
    writeFileAtomically(file, bytes);
}

}  // namespace zelt::sample
