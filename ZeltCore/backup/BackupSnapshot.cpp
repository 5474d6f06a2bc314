#include "ZeltCore/backup/BackupSnapshot.hpp"

#include <string>
#include <system_error>

#include "ZeltCore/backup/BackupDatabaseCopy.hpp"
#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/SQLiteName.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

// The snapshot is the database in clear: staged in a private folder inside the library's own
// data folder, beside the live database and as well kept as it is, never beside an encrypted
// backup; the backup's exclusion rule leaves it out. Only where the data folder may take no
// folder at all (a library on a read-only drive, or one this user may not write) is it staged
// in a private folder (owner-only) of the temporary folder instead, which goes with the backup
// on every path, or, after a kill, at the start of the next backup or of Zelt. Any other
// failure (a full disk, a failing one) fails the backup: the database in clear does not move
// to another drive for it.
std::unique_ptr<LockedTemporary> snapshotStaging(const fs::path& dataDir) {
    try {
        return std::make_unique<LockedTemporary>(dataDir, BackupImage::partialPrefix, LockedTemporary::Kind::folder);
    } catch (const fs::filesystem_error& failure) {
        const std::error_code code = failure.code();
        if (BackupError::isDiskFull(code)) throw BackupError::diskFull(dataDir.string());
        if (code != std::errc::read_only_file_system && code != std::errc::permission_denied &&
            code != std::errc::operation_not_permitted) {
            throw Error("The database could not be copied for the backup: the library's data folder " +
                        dataDir.string() + " cannot be written (" + code.message() + ").");
        }
    }
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    try {
        if (!error)
            return std::make_unique<LockedTemporary>(temporary, BackupImage::partialPrefix,
                                                     LockedTemporary::Kind::folder);
    } catch (const fs::filesystem_error& failure) {
        if (BackupError::isDiskFull(failure.code())) throw BackupError::temporaryFolderFull(temporary.string());
    }
    throw Error("The database could not be copied for the backup: neither the library's data folder " +
                dataDir.string() + " nor the temporary folder" + (error ? "" : " " + temporary.string()) +
                " can be written.");
}

// Whether `failure` kept the database from being copied soundly; SQLite's words go to the log
// file alone.
bool cannotBeRead(const std::optional<DatabaseError>& failure) {
    if (!failure) return false;
    const std::string said = "Backup: the database cannot be read: ";
    log::write(said + failure->inWords());
    log::writeLibraryText(said + failure->what());
    return true;
}

// The disk of the staging folder `staging` is full: told as a snapshot's staging tells it.
BackupError noRoomIn(const fs::path& staging, const fs::path& dataDir) {
    const fs::path folder = staging.parent_path();
    return folder == dataDir ? BackupError::diskFull(dataDir.string())
                             : BackupError::temporaryFolderFull(folder.string());
}

}  // namespace

std::variant<Snapshot, DatabaseError> playedBackOf(const LibraryPaths& paths, const std::stop_token& stop) {
    Snapshot played;
    played.staging = snapshotStaging(paths.dataDir());
    played.file = played.staging->path() / paths.databasePath().filename();
    // The journal lies beside the target of the link the database may be reached through.
    const fs::path database = asSQLiteNamesIt(paths.databasePath());
    for (const char* suffix : {"", "-journal"}) {
        std::error_code error;
        fs::copy_file(database.string() + suffix, played.file.string() + suffix, error);
        if (!error || (*suffix != '\0' && error == std::errc::no_such_file_or_directory)) continue;
        if (BackupError::isDiskFull(error)) throw noRoomIn(played.staging->path(), paths.dataDir());
        throw Error("The database could not be copied for the backup: " + error.message() + ".");
    }
    throwIfCancelled(stop);
    const DatabaseCheck::Result check = DatabaseCheck::of(played.file, DatabaseCheck::Depth::everyPage);
    if (check.finding == DatabaseCheck::Finding::damaged) return *check.failure;
    if (check.finding == DatabaseCheck::Finding::uncopied) {
        if (BackupError::isDiskFull(check.copyFailure)) throw noRoomIn(played.staging->path(), paths.dataDir());
        throw Error("The database could not be checked for the backup: " + check.copyFailure.message() + ".");
    }
    if (check.failure) throw *check.failure;
    throwIfCancelled(stop);
    // Read whole as played back: the copy's own journal is played back into it here.
    Database(played.file, false).scalar("SELECT COUNT(*) FROM sqlite_master", {});
    return played;
}

std::variant<Snapshot, DatabaseError> snapshotOf(Database& db, const LibraryPaths& paths, const std::stop_token& stop) {
    Snapshot snapshot;
    try {
        snapshot.staging = snapshotStaging(paths.dataDir());
    } catch (const BackupError& failure) {
        // A damaged database needs no copy: it is backed up as it is.
        if (failure.kind() != BackupError::Kind::diskFull) throw;
        std::optional<DatabaseError> unread = damageWhereItIs(db, stop);
        if (!cannotBeRead(unread)) throw;
        return *unread;
    }
    snapshot.file = snapshot.staging->path() / "health.sqlite";
    std::optional<DatabaseError> unread =
        copyDatabase(db, paths, snapshot.file, snapshot.staging->path().parent_path(), stop);
    if (cannotBeRead(unread)) return *unread;
    throwIfCancelled(stop);
    return snapshot;
}

}  // namespace zelt::Backup
