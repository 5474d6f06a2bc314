#include <system_error>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

// Partial backup files beside a destination are left to the next backup into that folder:
// looking into the folders of earlier backups at start could hold the start on a drive that
// is no longer there.
void removeLeftovers(const LibraryPaths& paths) {
    LockedTemporary::removeStale(paths.dataDir(), BackupImage::partialPrefix);
    LockedTemporary::removeStale(paths.dataDir(), restorePrefix);
    LockedTemporary::removeStale(paths.root(), restorePrefix);
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) return;
    LockedTemporary::removeStale(temporary, restorePrefix);
    // A snapshot staged there for a library on a read-only drive.
    LockedTemporary::removeStale(temporary, BackupImage::partialPrefix);
}

}  // namespace zelt::Backup
