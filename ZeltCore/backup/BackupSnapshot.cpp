#include "ZeltCore/backup/BackupSnapshot.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/backup/BackupSQL.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/FreeSpace.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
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

// SQLite says "database or disk is full" for some damage too: the disk is only full where it
// has less room than the database file takes, which its copy does not outgrow. Where either
// cannot be told, SQLite's word is taken.
bool reallyFull(const DatabaseError& failure, const fs::path& database, const fs::path& folder) {
    if (!failure.diskFull()) return false;
    std::error_code error;
    const std::uintmax_t needed = fs::file_size(database, error);
    const std::optional<std::uint64_t> room = freeBytes(folder);
    return error || !room || *room < needed;
}

void throwIfStopped(Database& db, const std::stop_token& stop) {
    if (!stop.stop_requested()) return;
    db.clearInterrupt();
    throw Cancelled();
}

// Copies the database into `file` as one consistent file; false where the copy failed for any
// reason but a disk without room, which is told as the disk of the folder it was staged in.
bool copied(Database& db, const fs::path& file, const LibraryPaths& paths, const std::stop_token& stop) {
    try {
        const std::stop_callback interruptOnStop(stop, [&db] { db.interrupt(); });
        db.execute("VACUUM INTO '" + sqlQuoted(file) + "'");
    } catch (const DatabaseError& failure) {
        throwIfStopped(db, stop);
        // What the copy wrote before it failed is no room taken.
        std::error_code ignored;
        fs::remove(file, ignored);
        const fs::path folder = file.parent_path().parent_path();
        if (reallyFull(failure, paths.databasePath(), folder)) {
            log::writeLibraryText(std::string("Backup: the database's copy did not fit: ") + failure.what());
            if (folder == paths.dataDir()) throw BackupError::diskFull(folder.string());
            throw BackupError::temporaryFolderFull(folder.string());
        }
        // SQLite's words to the log file alone; "full" on a disk with room is damage.
        const std::string said = "Backup: the database cannot be read: ";
        log::write(said + (failure.diskFull() ? "The library's database is damaged or not a database."
                                              : failure.inWords()));
        log::writeLibraryText(said + failure.what());
        return false;
    }
    throwIfStopped(db, stop);
    return true;
}

// Whether every page of the copy reads as sound; what the check found goes to the log file.
bool sound(const fs::path& file, const std::stop_token& stop) {
    try {
        Database copy(file, true);
        const std::stop_callback interruptOnStop(stop, [&copy] { copy.interrupt(); });
        const std::vector<Row> found = copy.query("PRAGMA quick_check", {});
        if (found.size() == 1 && found.front().string("quick_check") == "ok") return true;
        const std::string first = found.empty() ? "no answer" : found.front().string("quick_check").value_or("");
        log::write("Backup: the database's copy is damaged, as the database is.");
        log::writeLibraryText("Backup: the database's copy is damaged: " + first);
    } catch (const DatabaseError& failure) {
        throwIfCancelled(stop);
        log::write("Backup: the database's copy could not be checked: " + failure.inWords());
        log::writeLibraryText(std::string("Backup: the database's copy could not be checked: ") + failure.what());
    }
    return false;
}

}  // namespace

std::optional<Snapshot> snapshotOf(Database& db, const LibraryPaths& paths, const std::stop_token& stop) {
    Snapshot snapshot{snapshotStaging(paths.dataDir()), {}};
    snapshot.file = snapshot.staging->path() / "health.sqlite";
    if (!copied(db, snapshot.file, paths, stop) || !sound(snapshot.file, stop)) return std::nullopt;
    throwIfCancelled(stop);
    return snapshot;
}

}  // namespace zelt::Backup
