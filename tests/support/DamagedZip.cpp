/*
 * Reads the whole archive into memory, finds the entry through its central directory record,
 * changes bytes without moving any, and writes everything back. As no length or offset changes,
 * the directory still points to the right places. An unknown entry throws before the file is
 * written.
 */
#include "tests/support/DamagedZip.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zelt::test {
namespace {

std::uint32_t littleEndianAt(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
        // higher ones. Bytes 34 12 give 0x1234.
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

std::string wholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Where the entry's directory record and local header begin.
struct EntryPlace {
    std::size_t central = 0;
    std::size_t local = 0;
};

EntryPlace place(const std::string& bytes, std::string_view entry) {
    static const std::string signature("PK\x01\x02", 4);
    for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
        if (at + 46 > bytes.size()) break;
        const std::size_t nameLength = littleEndianAt(bytes, at + 28, 2);
        // The name follows the record's 46 fixed bytes.
        if (std::string_view(bytes).substr(at + 46, nameLength) == entry) {
            return {at, littleEndianAt(bytes, at + 42, 4)};
        }
    }
    throw std::runtime_error("no entry " + std::string(entry) + " in the archive");
}

}  // namespace

void damageZipEntry(const std::filesystem::path& archive, std::string_view entry) {
    std::string bytes = wholeFile(archive);
    const EntryPlace at = place(bytes, entry);
    // Taken from the directory, since a local header may leave its sizes at zero.
    const std::size_t stored = littleEndianAt(bytes, at.central + 20, 4);
    // The local header's own name and extra lengths count here; its extra field can differ from
    // the directory's.
    const std::size_t data =
        at.local + 30 + littleEndianAt(bytes, at.local + 26, 2) + littleEndianAt(bytes, at.local + 28, 2);
    // Of 101 stored bytes, the last 51 are overwritten.
    for (std::size_t i = data + stored / 2; i < data + stored; ++i) bytes[i] = static_cast<char>(0xFF);
    writeWhole(archive, bytes);
}

void breakZipEntryChecksum(const std::filesystem::path& archive, std::string_view entry) {
    std::string bytes = wholeFile(archive);
    const EntryPlace at = place(bytes, entry);
    for (const std::size_t checksum : {at.central + 16, at.local + 14}) {
        // An inverted byte always differs from the old one.
        bytes[checksum] = static_cast<char>(~bytes[checksum]);
    }
    writeWhole(archive, bytes);
}

}  // namespace zelt::test
