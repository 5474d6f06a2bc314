#pragma once

#include <cstdint>
#include <optional>

namespace zelt {

class FileBytes;

// What the first 100 bytes of a database file say of the journal or write-ahead log that may
// lie beside it.
struct DatabaseFileHeader {
    std::uint32_t pageSize = 0;
    // 1: the database keeps a rollback journal; 2: a write-ahead log.
    std::uint8_t readVersion = 0;

    // None where the file does not begin as a database SQLite reads (too short, no header, a
    // page size SQLite does not write): SQLite refuses it itself.
    static std::optional<DatabaseFileHeader> of(const FileBytes& database);

    bool operator==(const DatabaseFileHeader&) const = default;
};

}  // namespace zelt
