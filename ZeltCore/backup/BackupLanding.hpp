#pragma once

// Where a restore copies a file first when the backup was extracted on another drive than the
// target (the target's drive had no room for all of it): a private folder of the restore's
// own on the target's drive, made when first needed and removed at the end, so that every
// file still appears at its place whole, by a rename, and a killed restore leaves its partial
// copy only where the next one looks for leftovers. Used by one thread.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "ZeltCore/platform/LockedTemporary.hpp"

namespace zelt::Backup {

class Landing final {
public:
    // `base`: the restore's target folder, or the library's data folder for a merge.
    explicit Landing(std::filesystem::path base) : base_(std::move(base)) {}

    const std::filesystem::path& base() const { return base_; }

    // Copies `source` to `destination`, which must not exist yet, through the landing folder
    // (or, for a destination on yet another drive, a locked temporary file beside it). Returns
    // the error number of the final rename (0, or EEXIST when the destination appeared
    // meanwhile). Throws std::filesystem::filesystem_error with the copy's real cause.
    int place(const std::filesystem::path& source, const std::filesystem::path& destination);

    // Copies the bytes of `source` to the new file `target`, with the source's permissions.
    // Throws std::filesystem::filesystem_error with the cause (ENOSPC for a full disk); the
    // partial file is removed.
    static void copyFile(const std::filesystem::path& source, const std::filesystem::path& target);

private:
    std::filesystem::path base_;
    std::unique_ptr<LockedTemporary> folder_;
    std::uint64_t next_ = 0;
};

}  // namespace zelt::Backup
