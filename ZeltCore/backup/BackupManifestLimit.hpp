#pragma once

// How large a backup's manifest may be, judged from the files the backup holds. The manifest
// lists each file under "Medical" once, with its path, size and checksum, so one larger than
// such a list can be belongs to no real backup: it is refused before it is read into memory,
// as a backup of a few kilobytes could otherwise hold a manifest that decompresses to
// gigabytes. The manifest comes after the files in every backup file, so they are all counted
// by the time it arrives. Used by one thread.

#include <cstdint>

#include "ZeltCore/platform/BackupImage.hpp"

namespace zelt::Backup {

class ManifestLimit final {
public:
    ManifestLimit();

    // Counts one entry of the backup file, its path as stored ("Medical/…"); only files
    // below "Medical" count.
    void count(const BackupImage::Item& item);
    std::uint64_t bytes() const { return bytes_; }
    // Throws BackupError (hdiutil, "the backup file is damaged …") when `size` is over the limit.
    void check(std::uint64_t size) const;

private:
    std::uint64_t bytes_;
    std::uint64_t files_ = 0;
};

}  // namespace zelt::Backup
