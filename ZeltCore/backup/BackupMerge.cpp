#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <system_error>

#include "ZeltCore/backup/BackupDatabaseCopy.hpp"
#include "ZeltCore/backup/BackupLanding.hpp"
#include "ZeltCore/backup/BackupProgress.hpp"
#include "ZeltCore/backup/BackupRestoreSteps.hpp"
#include "ZeltCore/backup/BackupSQL.hpp"
#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/DatedName.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 7> healthTables = {
    "health_samples", "health_daily", "health_types", "health_workouts", "health_ecg", "health_profile", "health_imports",
};

constexpr std::string_view logMergeScript =
    "INSERT INTO main.manual_measurements(date, at, name, value, unit, source_file, row, note)\n"
    "  SELECT date, at, name, value, unit, source_file, row, note FROM m.manual_measurements\n"
    "   WHERE source_file NOT IN (SELECT file FROM main.manual_imports);\n";
// The readings a merged log set aside because another of its files held them; older backups
// have no such table. Runs before the merged files join manual_imports.
constexpr std::string_view setAsideMergeScript =
    "INSERT INTO main.manual_duplicates(date, at, name, value, unit, source_file, row, note)\n"
    "  SELECT date, at, name, value, unit, source_file, row, note FROM m.manual_duplicates\n"
    "   WHERE source_file NOT IN (SELECT file FROM main.manual_imports);\n";
constexpr std::string_view importsMergeScript =
    "INSERT INTO main.manual_imports SELECT * FROM m.manual_imports WHERE file NOT IN (SELECT file FROM "
    "main.manual_imports);";

// The measurement logs' readings the backup's database holds for logs this library lacks.
void mergeLogs(Database& db, const fs::path& backupDatabase) {
    db.withAttached(backupDatabase, "m", [&] {
        // Older backups have no such tables; a database whose list of tables cannot be read is
        // told as one that cannot be read (fromBackupDatabase).
        const auto hasTable = [&](std::string_view name) {
            return db.scalar("SELECT COUNT(*) FROM m.sqlite_master WHERE type = 'table' AND name = ?",
                             {std::string(name)}) != 0;
        };
        if (!hasTable("manual_measurements")) return;
        const bool setAside = hasTable("manual_duplicates");
        db.transaction([&] {
            db.execute(logMergeScript);
            if (setAside) db.execute(setAsideMergeScript);
            db.execute(importsMergeScript);
        });
    });
}

// What a merge says of a backup whose own database cannot be read: a backup of a library whose
// database was damaged holds that file as it was.
constexpr std::string_view unreadableDatabase =
    "the backup's own database could not be read, as it is damaged: the readings of measurement logs and the Apple "
    "Health data imported into it were not added (import them again in Zelt to bring them back)";
// The same where its Apple Health data were read and adopted before the damage was met.
constexpr std::string_view unreadableLogs =
    "the rest of the backup's own database could not be read, as it is damaged: the readings of measurement logs "
    "imported into it were not added (import them again in Zelt to bring them back)";
// What a merge says of a backup whose database is not the file its list promises: nothing of
// it is read.
constexpr std::string_view mismatchedDatabase =
    "the backup's own database does not match the checksum the backup lists for it (the backup is damaged there): "
    "the readings of measurement logs and the Apple Health data imported into it were not added (import them again "
    "in Zelt to bring them back)";

// What a merge says where the library's own database is damaged (found as its copy is made).
constexpr std::string_view damagedLibraryDatabase =
    "the library's database is damaged or not a database, so nothing was changed in it: its index was not rebuilt, "
    "and the readings of measurement logs and the Apple Health data in the backup's own database were not added "
    "(rebuild the index from the record files in Zelt, then add what's missing from this backup again to add them)";

// Runs `work`, which reads the backup's database; false when that database is damaged (or no
// database at all), which then holds nothing for the merge: SQLite's words go to the log file,
// and what `work` began is rolled back. Any other failure (the library's own disk full) fails
// the merge. The library's database was rebuilt just before, so damage found here is the
// backup's.
bool fromBackupDatabase(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DatabaseError& failure) {
        if (!failure.damaged()) throw;
        log::writeLibraryText(std::string("Restore: the backup's database cannot be read: ") + failure.what());
        return false;
    }
}

// Whether the backup's database may be attached: attached, it is opened for writing, and a
// journal or write-ahead log beside it in the backup is played into it first. One that Zelt's
// own reading finds damaged (a journal that names a file to delete, say), or cannot check, is
// never played back; the database is then read as one that is damaged.
bool attachable(const fs::path& backupDatabase) {
    const DatabaseCheck::Result check = DatabaseCheck::of(backupDatabase, DatabaseCheck::Depth::schema);
    if (check.finding != DatabaseCheck::Finding::damaged && check.finding != DatabaseCheck::Finding::uncopied)
        return true;
    const std::string why = check.failure ? check.failure->what() : "what lies beside it could not be checked";
    log::writeLibraryText("Restore: the backup's database cannot be read: " + why);
    return false;
}

}  // namespace

void merge(Library& library, const Manifest& manifest, const fs::path& medical, Report& report,
           const Progress& progress, const std::stop_token& stop, const Clock& clock) {
    const LibraryPaths& paths = library.paths();
    const std::string database = paths.relative(paths.databasePath());
    Landing landing(paths.dataDir());
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        throwIfCancelled(stop);
        const FileEntry& entry = manifest.files[i];
        // The backup's database and its journal, write-ahead log and shared-memory file: its
        // data is merged below; a companion beside the live database would be played into it.
        const bool ofTheDatabase = entry.path == database || entry.path == database + "-journal" ||
                                   entry.path == database + "-wal" || entry.path == database + "-shm";
        if (ofTheDatabase) continue;
        reportEntry(progress, "Restoring missing files ", i, manifest.files.size());
        if (entry.path.starts_with(std::string(appName) + "/") || entry.path.starts_with("Zelt/Source/") ||
            entry.path.starts_with("Zelt/Scripts/"))
            continue;
        placeFile(entry, medical / entry.path, paths.root() / entry.path, report, landing);
    }

    // Once the files are placed, the database work runs to its end without a Stop, so that
    // the index reflects them.
    reportProgress(progress, 0, 0, "Updating the database…");
    Database& db = library.db();
    // "health.pre-restore-<time>.sqlite" beside the live database, made as a backup's copy is:
    // a disk is full only where it is. A database whose copy cannot be made soundly is damaged,
    // and nothing is written into it: its file stays as it is for the page that makes it anew.
    const fs::path copy = datedName(paths.databasePath(), "pre-restore", clock);
    if (const std::optional<DatabaseError> failure = copyDatabase(db, paths, copy, paths.dataDir(), {})) {
        if (!failure->damaged()) throw *failure;
        log::writeLibraryText(std::string("Restore: the library's database cannot be copied: ") + failure->what());
        log::write("Restore: " + std::string(damagedLibraryDatabase));
        report.databaseAction = std::string(damagedLibraryDatabase);
        return;
    }
    library.rebuildIndex();

    // The backup's database is read only as the file its list promises, as every file is placed.
    const fs::path backupDatabase = medical / database;
    const auto listed = std::find_if(manifest.files.begin(), manifest.files.end(),
                                     [&](const FileEntry& entry) { return entry.path == database; });
    std::error_code error;
    const bool hasDatabase = listed != manifest.files.end() && fs::is_regular_file(backupDatabase, error);
    const bool matches = hasDatabase && matchesItsChecksum(*listed, backupDatabase);
    // The library's own export date decides whether the backup's Apple Health data replaces the
    // library's: a date that cannot be read is no reason to replace anything.
    ReadFailures currentUnread;
    const std::optional<std::string> current = healthExportDate(db, &currentUnread);
    for (const std::string& failure : currentUnread)
        log::writeLibraryText("Restore: the library's Apple Health export date cannot be read: " + failure);
    const std::optional<std::string>& theirs = manifest.healthExportDate;
    bool adopted = false;
    std::optional<std::string_view> unread;
    if (hasDatabase && !matches) unread = mismatchedDatabase;
    if (matches && !attachable(backupDatabase)) unread = unreadableDatabase;
    if (matches && !unread && theirs && currentUnread.empty() && (!current || *current < *theirs)) {
        adopted = fromBackupDatabase([&] {
            // Attached with its journal off (Database::withAttached): BEGIN IMMEDIATE begins a
            // write on every attached file, which SQLite would otherwise commit through a
            // super-journal, a file no connection of Zelt's may make or delete.
            db.withAttached(backupDatabase, "b", [&] {
                db.transaction([&] {
                    for (const std::string_view table : healthTables)
                        db.execute("DELETE FROM main." + std::string(table) + "; INSERT INTO main." +
                                   std::string(table) + " SELECT * FROM b." + std::string(table) + ";");
                });
            });
        });
        if (!adopted) unread = unreadableDatabase;
    }
    if (matches && !unread && !fromBackupDatabase([&] { mergeLogs(db, backupDatabase); }))
        unread = adopted ? unreadableLogs : unreadableDatabase;

    // What was added, and only that.
    std::string action = "index rebuilt; ";
    if (adopted) {
        action += "Apple Health data from the backup (export " + theirs->substr(0, 10) + ") adopted; ";
    } else if (!unread && !currentUnread.empty()) {
        action += "current Apple Health data kept (its export date could not be read); ";
    } else if (!unread) {
        action += "current Apple Health data kept (it is as new or newer); ";
    }
    action += "previous database kept as " + copy.filename().string();
    if (unread) {
        log::write("Restore: " + std::string(*unread));
        action += "; " + std::string(*unread);
    }
    report.databaseAction = std::move(action);
}

}  // namespace zelt::Backup
