#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "ZeltCore/platform/LockedTemporary.hpp"

namespace zelt::Backup {

// A backup file's contents made available in a private folder (mode 0700, named
// ".zelt-restore-XXXXXX" and locked while it is in use) for as long as the object lives:
// extracted on construction, removed with everything in it on destruction (a failure to
// remove is ignored). The folder is made in `near`, else beside the backup, else in the
// temporary folder: the first of these with room for the extracted bytes, so a large backup
// never fills a small temporary file system. Leftovers of killed restores in these places are
// removed first. Used by one thread.
class Mount final {
public:
    // Throws BackupError: wrongPassword, diskFull, or hdiutil with the reason (not a backup
    // file, damaged, a manifest too large for its files); or Cancelled. Nothing stays behind
    // when it throws.
    Mount(const std::filesystem::path& image, const std::optional<std::string>& password,
          const std::filesystem::path& near = {}, std::stop_token stop = {});
    ~Mount();
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    const std::filesystem::path& root() const { return folder_->path(); }

private:
    std::unique_ptr<LockedTemporary> folder_;
};

}  // namespace zelt::Backup
