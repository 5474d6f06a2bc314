#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

struct RecordFile;

// What the index knew of a document's "record.json" when it derived the document's rows from it
// (the table indexed_records): the file's modification time and size, which one stat compares,
// and the digest of the record, which tells a file only touched or copied from one whose record
// changed.
struct RecordStamp {
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970
    std::int64_t byteSize = 0;
    std::string digest;  // SHA-256 of the record as Zelt writes it (RecordFile::toJSON)

    // The file's time and size as they are now, without a digest; nothing when it cannot be
    // stat'ed (gone, or not a regular file).
    static std::optional<RecordStamp> ofFile(const std::filesystem::path& file);
    // 64 lower-case hexadecimal digits; equal records give equal digests, however their files
    // are laid out.
    static std::string digestOf(const RecordFile& record);
    // The same of the record as written to its file (encodeJSON of RecordFile::toJSON).
    static std::string digestOfEncoded(std::string_view encoded);

    // The same time and size: the file has not been written since.
    bool sameFile(const RecordStamp& other) const {
        return modifiedNs == other.modifiedNs && byteSize == other.byteSize;
    }

    bool operator==(const RecordStamp&) const = default;
};

}  // namespace zelt
