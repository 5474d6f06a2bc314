#include "ZeltCore/backup/BackupDatabaseCopy.hpp"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/backup/BackupSQL.hpp"
#include "ZeltCore/platform/FreeSpace.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/SearchIndex.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view quickCheck = "PRAGMA quick_check";

void throwIfStopped(Database& db, const std::stop_token& stop) {
    if (!stop.stop_requested()) return;
    db.clearInterrupt();
    throw Cancelled();
}

// Damage in SQLite's own words for it, which DatabaseError recognises; `found` says what.
DatabaseError damage(const std::string& found, const std::string& sql) {
    return DatabaseError::step("database disk image is malformed (" + found + ")", sql);
}

// What quick_check finds in `db`: nothing where every page reads as sound.
std::optional<DatabaseError> checked(Database& db, const std::stop_token& stop) {
    try {
        const std::stop_callback interruptOnStop(stop, [&db] { db.interrupt(); });
        const std::vector<Row> found = db.query(quickCheck, {});
        if (found.size() == 1 && found.front().string("quick_check") == "ok") return std::nullopt;
        return damage(found.empty() ? "no answer" : found.front().string("quick_check").value_or("no answer"),
                      std::string(quickCheck));
    } catch (const DatabaseError& failure) {
        throwIfStopped(db, stop);
        return failure;
    }
}

// What the check of a copy finds: every page (quick_check), then its search index by FTS5's own
// check, which SQLite's does not read into. An index damaged where every page reads whole is made
// anew from the copy's own text, which is all it holds, and checked again: the copy is then whole.
std::optional<DatabaseError> copyChecked(Database& copy, const std::stop_token& stop) {
    if (std::optional<DatabaseError> found = checked(copy, stop)) return found;
    try {
        const std::stop_callback interruptOnStop(stop, [&copy] { copy.interrupt(); });
        const std::optional<DatabaseError> index = SearchIndex::damage(copy);
        if (!index) return std::nullopt;
        log::writeLibraryText(std::string("The search index of the database's copy is damaged: ") + index->what());
        log::write("The search index of the database's copy is made anew from the copy's own text.");
        SearchIndex::rebuild(copy);
        return SearchIndex::damage(copy);
    } catch (const DatabaseError& failure) {
        throwIfStopped(copy, stop);
        return failure;
    }
}

// Whether the drive of `folder` has less room than the database file takes, which its copy does
// not outgrow; where either cannot be told, it is taken to have none.
bool noRoomForACopy(const LibraryPaths& paths, const fs::path& folder) {
    std::error_code error;
    const std::uintmax_t needed = fs::file_size(paths.databasePath(), error);
    const std::optional<std::uint64_t> room = freeBytes(folder);
    return error || !room || *room < needed;
}

}  // namespace

std::optional<DatabaseError> damageWhereItIs(Database& db, const std::stop_token& stop) { return checked(db, stop); }

std::optional<DatabaseError> copyDatabase(Database& db, const LibraryPaths& paths, const fs::path& file,
                                          const fs::path& folder, const std::stop_token& stop) {
    try {
        const std::stop_callback interruptOnStop(stop, [&db] { db.interrupt(); });
        db.execute("VACUUM INTO '" + sqlQuoted(file) + "'");
    } catch (const DatabaseError& failure) {
        throwIfStopped(db, stop);
        // What the copy wrote before it failed is no room taken.
        std::error_code ignored;
        fs::remove(file, ignored);
        // SQLite says "database or disk is full" for some damage too: the disk is only full where
        // it has no room for the copy of a database that reads as sound.
        if (!failure.diskFull()) return failure;
        if (!noRoomForACopy(paths, folder)) {
            return damage("SQLite said \"" + failure.message() + "\" with room on the disk", failure.sql());
        }
        if (std::optional<DatabaseError> found = checked(db, stop)) return found;
        log::writeLibraryText(std::string("The database's copy did not fit: ") + failure.what());
        if (folder == paths.dataDir()) throw BackupError::diskFull(folder.string());
        throw BackupError::temporaryFolderFull(folder.string());
    }
    throwIfStopped(db, stop);
    std::optional<DatabaseError> found;
    try {
        // Written by this copy alone: FTS5 checks and mends its index only where it may write.
        Database copy(file, false);
        found = copyChecked(copy, stop);
    } catch (const DatabaseError& failure) {
        throwIfCancelled(stop);
        found = failure;
    }
    if (found) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    return found;
}

}  // namespace zelt::Backup
