#pragma once

#include "ZeltCore/util/Error.hpp"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// A zip archive that cannot be opened, or an entry that is missing, damaged, encrypted or
// larger than the caller allows.
class ZipError final : public Error {
public:
    using Error::Error;
};

// Reading a zip archive (libzip). Archives are untrusted input: every read is bounded by the
// bytes actually decompressed, not by the sizes the archive states. Not for use by two
// threads at once.
class ZipArchive final {
public:
    struct Entry {
        std::string name;              // as stored, UTF-8 (older archives' CP437 names converted)
        std::uint64_t size = 0;        // uncompressed size as the archive states it
        bool isDirectory = false;      // the name ends in "/"

        bool operator==(const Entry&) const = default;
    };

    // Throws ZipError when the file cannot be opened or is no zip archive; a named pipe or
    // anything else that is no regular file is refused, never waited on.
    explicit ZipArchive(const std::filesystem::path& file);
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // Every entry, in the archive's order.
    const std::vector<Entry>& entries() const { return entries_; }
    bool contains(std::string_view name) const;

    // The whole entry. Throws ZipError when it is missing or unreadable, or when it
    // decompresses to more than `maxBytes`.
    std::string read(std::string_view name, std::uint64_t maxBytes) const;

    // The entry's bytes in pieces, in order, for entries too large to hold at once; stops
    // early when `consume` returns false. Throws ZipError as `read` does.
    void read(std::string_view name, const std::function<bool(std::string_view piece)>& consume) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<Entry> entries_;
};

}  // namespace zelt
