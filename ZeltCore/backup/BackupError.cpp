/*
 * Builds the backup's errors, each a kind for code to test and a finished message for the user.
 * The constructor is private, so callers go through these factories; `from` maps a failure of the
 * backup image onto them, and `isDiskFull` sorts out file system errors.
 */
#include "ZeltCore/backup/BackupError.hpp"

#include <cerrno>

#include "ZeltCore/platform/BackupImageError.hpp"

namespace zelt::Backup {

BackupError BackupError::hdiutil(const std::string& message) {
    return {Kind::hdiutil, "Backup file tool failed: " + message};
}

BackupError BackupError::notABackup() {
    return {Kind::notABackup, "That file isn't a Zelt backup (no “Zelt Backup.json” inside)."};
}

BackupError BackupError::wrongPassword() { return {Kind::wrongPassword, "The password didn't open this backup."}; }

BackupError BackupError::destinationInsideLibrary() {
    return {Kind::destinationInsideLibrary,
            "Save the backup outside the Medical folder (for example on an external drive), or it would back itself "
            "up."};
}

BackupError BackupError::unsafePath(const std::string& path) {
    // Control characters (a NUL included) are shown as "?" so the message stays one clean line.
    std::string shown;
    // Without the cast, a signed char would make the bytes of accented letters negative and so
    // "?": 0xC3 would be -61, below 0x20, instead of 195.
    for (const char c : path.substr(0, 200)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return {Kind::unsafePath, "This backup lists an unsafe file path (“" + shown + "”); nothing was restored."};
}

BackupError BackupError::diskFull(const std::string& folder) {
    return {Kind::diskFull,
            "The disk is full: there is no room left in “" + folder + "”. Free some space, then try again."};
}

BackupError BackupError::temporaryFolderFull(const std::string& folder) {
    // Shares its kind with `diskFull`, so code that tests the kind handles both alike; only the
    // text differs.
    return {Kind::diskFull, "The disk is full: there is no room left in the temporary folder “" + folder +
                                "” for the copy of the library's database. Free some space, then try again."};
}

bool BackupError::isDiskFull(const std::error_code& error) {
    // An error number has meaning only within its category, so that is compared first.
    return error.category() == std::generic_category() && (error.value() == ENOSPC || error.value() == EDQUOT);
}

BackupError BackupError::from(const BackupImageError& failure, const std::string& folder) {
    switch (failure.kind()) {
    case BackupImageError::Kind::wrongPassword:
        return wrongPassword();
    // The one case that uses `folder`; left at its default, the message would name an empty
    // folder.
    case BackupImageError::Kind::noSpace:
        return diskFull(folder);
    default:
        return hdiutil(failure.what());
    }
}

}  // namespace zelt::Backup
