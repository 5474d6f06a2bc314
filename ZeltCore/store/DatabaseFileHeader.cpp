/*
 * Takes the page size and read version from a database's first 100 bytes, or nothing when a check
 * fails.
 */
#include "ZeltCore/store/DatabaseFileHeader.hpp"

#include <string>
#include <string_view>

#include "ZeltCore/store/FileBytes.hpp"

namespace zelt {

std::optional<DatabaseFileHeader> DatabaseFileHeader::of(const FileBytes& database) {
    // The explicit 16 keeps the closing zero byte in the comparison.
    constexpr std::string_view start("SQLite format 3\0", 16);
    const std::string header = database.at(0, 100);
    if (header.size() < 100 || !header.starts_with(start)) return std::nullopt;
    // Without unsigned char, a byte from 0x80 up could widen as a negative number.
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(header[at]));
    };
    // High byte first: 0x10 and 0x00 give 4096.
    std::uint32_t pageSize = (byte(16) << 8) | byte(17);
    // The largest page size does not fit in two bytes: SQLite writes it as 1.
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
    return DatabaseFileHeader{pageSize, static_cast<std::uint8_t>(byte(19))};
}

}  // namespace zelt
