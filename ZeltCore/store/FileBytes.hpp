#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

// A file of SQLite's beside the library (a database, its journal, its write-ahead log) read by
// offset, as Zelt reads one before SQLite may act on it: opened as RegularFile opens a file,
// read with pread and never mapped, so a file another program cuts shorter meanwhile only reads
// shorter. Numbers in these files are big-endian.
//
// Move-only; a value is used by one thread.
class FileBytes final {
public:
    // None where there is no regular file to read.
    static std::optional<FileBytes> tryOpen(const std::filesystem::path& file);

    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // The size now: a writer at work changes it.
    std::uint64_t sizeNow() const;
    // Whether the name it was opened by still names this file: one that was deleted or put in
    // its place meanwhile is another's.
    bool stillAtItsName() const;
    // Up to `count` bytes from `offset`, fewer at the end of the file. Throws
    // std::filesystem::filesystem_error where the disk fails the read.
    std::string at(std::uint64_t offset, std::size_t count) const;
    // Whether every byte from `offset` to the end is zero.
    bool zeroFrom(std::uint64_t offset) const;

    // The four-byte number at `at` of `bytes`, which holds it.
    static std::uint32_t numberIn(const std::string& bytes, std::size_t at);

private:
    FileBytes(RegularFile file, std::filesystem::path path);

    RegularFile file_;
    std::filesystem::path path_;
    std::uint64_t size_ = 0;
};

}  // namespace zelt
