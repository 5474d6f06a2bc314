#pragma once

#include <string>
#include <system_error>

#include "ZeltCore/util/Error.hpp"

namespace zelt {
class BackupImageError;
}

namespace zelt::Backup {

// The backup's own failures; what() is the message the user reads.
class BackupError final : public Error {
public:
    enum class Kind { hdiutil, notABackup, wrongPassword, destinationInsideLibrary, unsafePath, diskFull };

    // "Backup file tool failed: " followed by `message`.
    static BackupError hdiutil(const std::string& message);
    static BackupError notABackup();
    static BackupError wrongPassword();
    static BackupError destinationInsideLibrary();
    // A manifest entry that would lead outside the restore's target.
    static BackupError unsafePath(const std::string& path);
    // No room left (or the quota used up) on the drive of `folder`: what was being written
    // did not fit there.
    static BackupError diskFull(const std::string& folder);
    // The same for the temporary folder, where the database's copy of a library that may not
    // be written is staged: named as such, so it is not taken for the library's drive.
    static BackupError temporaryFolderFull(const std::string& folder);
    // Whether a file system's error says there is no room (ENOSPC, EDQUOT).
    static bool isDiskFull(const std::error_code& error);
    // A failure of the backup file itself as the user reads it; `folder` is where it was
    // being written, for a full disk.
    static BackupError from(const BackupImageError& failure, const std::string& folder = {});

    Kind kind() const { return kind_; }

private:
    BackupError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
    Kind kind_;
};

}  // namespace zelt::Backup
