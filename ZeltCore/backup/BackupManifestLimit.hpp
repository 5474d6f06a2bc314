#pragma once

// How large a backup's manifest may be, judged from the files the backup holds. The manifest
// lists each file under "Medical" once, with its path, size and checksum, so one larger than
// such a list can be belongs to no real backup: it is refused before it is read into memory,
// as a backup of a few kilobytes could otherwise hold a manifest that decompresses to
// gigabytes. What is built from the text is bounded the same way: it is parsed as a stream of
// values into a tree that may hold no more entries than the backup has files, no path longer
// than a file system allows and no deeper nesting than a manifest has, so no text within the
// limit can make the tree grow past a small multiple of the text. The manifest comes after the
// files in every backup file, so they are all counted by the time it arrives. Used by one
// thread.

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/platform/BackupImage.hpp"

namespace zelt::Backup {

class ManifestLimit final {
public:
    // The longest path a manifest entry may hold, in bytes.
    static constexpr std::uint64_t maximumPathBytes = 4096;

    ManifestLimit();

    // Counts one entry of the backup file, its path as stored ("Medical/…"); only files
    // below "Medical" count.
    void count(const BackupImage::Item& item);
    std::uint64_t bytes() const { return bytes_; }
    // Throws BackupError (hdiutil, "the backup file is damaged …") when `size` is over the limit.
    void check(std::uint64_t size) const;
    // The manifest's JSON. Throws BackupError (hdiutil, "the backup file is damaged …") when it
    // holds more than a list of the counted files can, and nlohmann::json::exception when it is
    // not JSON.
    nlohmann::json parse(std::string_view text) const;

private:
    std::uint64_t bytes_;
    std::uint64_t files_ = 0;
    // The longest text an entry may hold: a path's bytes, or the written forms of the longest
    // counted name that is no UTF-8.
    std::uint64_t longestText_ = maximumPathBytes;
};

}  // namespace zelt::Backup
