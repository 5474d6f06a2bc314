#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace zelt::Backup {

// A backup file's contents made available in a private folder (mode 0700) for as long as the
// object lives: extracted on construction, removed with everything in it on destruction
// (a failure to remove is ignored). The folder is made beside `near`, else beside the backup,
// else in the temporary folder: the first of these with room for the extracted bytes, so a
// large backup never fills a small temporary file system. Used by one thread.
class Mount final {
public:
    // Throws BackupError: wrongPassword, or hdiutil with the reason (not a backup file,
    // damaged, no room); or Cancelled. Nothing stays behind when it throws.
    Mount(const std::filesystem::path& image, const std::optional<std::string>& password,
          const std::filesystem::path& near = {}, std::stop_token stop = {});
    ~Mount();
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace zelt::Backup
