#pragma once

// The backup of the whole Medical folder into one compressed, optionally encrypted backup
// file with a checksum manifest, a read-me, a database snapshot and a copy of the application,
// and its verify and restore. Every operation is synchronous, runs on the caller's thread
// (a background task), and calls `progress` on that thread; nothing here is shared between
// calls. A Stop throws Cancelled: a new backup file then never appears (one asked for while the
// finished file is being sealed comes too late, and the file is whole), and a restore stops
// between two files, each of which is placed whole or not at all.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZeltCore/backup/BackupCreated.hpp"
#include "ZeltCore/backup/BackupError.hpp"
#include "ZeltCore/backup/BackupFileEntry.hpp"
#include "ZeltCore/backup/BackupHoldings.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/backup/BackupMount.hpp"
#include "ZeltCore/backup/BackupOptions.hpp"
#include "ZeltCore/backup/BackupReport.hpp"
#include "ZeltCore/backup/BackupRestoreMode.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {
class Library;
class LibraryPaths;
}  // namespace zelt

namespace zelt::Backup {

inline constexpr std::int64_t formatVersion = 1;
inline constexpr std::string_view manifestName = "Zelt Backup.json";
inline constexpr std::string_view readmeName = "README.txt";
inline constexpr std::string_view appName = "Zelt.app";
inline constexpr std::string_view appTitle = "Zelt — Zeltara";
inline constexpr std::string_view fileExtension = ".zeltbackup";
// The name of the private folders that a restore extracts a backup into.
inline constexpr std::string_view restorePrefix = ".zelt-restore-";

// The installed program to copy into a backup: a "*.app" folder copied whole, or an install
// prefix of which only the executable and "share/zelt" are copied.
struct InstalledApp {
    std::filesystem::path root;
    std::vector<std::string> parts;  // relative to root; empty: the whole folder

    bool operator==(const InstalledApp&) const = default;
};

// Writes the backup of `library`'s Medical folder to `destination` and returns its manifest,
// with what it left out: a file or folder that cannot be read, whatever the reason (permission,
// a failing disk, a share that went away), does not stop the backup, which holds everything
// else and names what it lacks, and why, in its read-me; so are links, pipes, sockets and
// devices, which it passes over. A database whose copy cannot be made or is damaged (every page
// of the copy is checked) is taken for damaged and backed up as createWithDamagedDatabase backs
// it up, unless the copy was refused for a journal that only a writing open plays back, which
// Zelt's reading finds sound: that is backed up as createLeftUnfinished backs it up. Only a disk
// without room for that copy, a database file that cannot be read or a backup file that cannot
// be written fails it. A count of the manifest that cannot be read from
// the database after its copy is made is logged and named in Manifest::notCounted. The file appears only when whole; an existing backup there stays
// as it was until then. Before it starts, it removes what killed backups left beside the
// destination, in the data folder and in the temporary folder (see removeLeftovers). Files are
// read with `readBlock` (see BackupImage::Writer), the system's read when empty.
Created create(Library& library, const std::filesystem::path& destination, const Options& options,
               const Progress& progress, std::stop_token stop = {}, const Clock& clock = systemClock(),
               const BackupImage::ReadBlock& readBlock = {});

// The same for a library whose database cannot be opened because it is damaged (or is no
// database at all): in place of a snapshot, the database file is backed up byte for byte as it
// is on disk, with its journal, write-ahead log and shared-memory file where they are there, and
// the result (Created::damagedDatabase) and the read-me say so. Restored, that
// same file opens on the page that rebuilds the index from the record files. The manifest
// counts no documents, pages or samples, as nothing can be read from the database.
Created createWithDamagedDatabase(const LibraryPaths& paths, const std::filesystem::path& destination,
                                  const Options& options, const Progress& progress, std::stop_token stop = {},
                                  const Clock& clock = systemClock(), const BackupImage::ReadBlock& readBlock = {});

// The same for a library whose database a writer that stopped left unfinished, with a journal
// that a read-only open cannot play back (DatabaseError::leftUnfinished) and Zelt's reading
// finds sound (on a read-only drive, say): the database file and its journal are backed up byte
// for byte as they are on disk, which a restore plays back as it opens them, and the result
// (Created::leftUnfinished), the manifest and the read-me say so. Copies of both, staged as a
// snapshot is, are played back and every page read first, and the manifest counts from there:
// the backup is then complete. Where that read finds damage, the backup is the one
// createWithDamagedDatabase makes, naming what is damaged; a disk without room for the copies
// fails it, as one without room for a snapshot fails `create`.
Created createLeftUnfinished(const LibraryPaths& paths, const std::filesystem::path& destination,
                             const Options& options, const Progress& progress, std::stop_token stop = {},
                             const Clock& clock = systemClock(), const BackupImage::ReadBlock& readBlock = {});

// True when the path (relative to the Medical folder) is left out of a backup. `root`, when
// given, lets a "-journal", "-wal" or "-shm" file be recognised as a database's companion by
// the database beside it.
bool excluded(std::string_view path, const Options& options, const std::vector<std::string>& imagingRoots,
              const std::filesystem::path& root = {});

// True for the phone's health export ("export.zip" or what it unpacks to), which only the
// health option takes into a backup.
bool isHealthExport(std::string_view path);

// The read-me of a backup: what it holds (the program's copy only when the manifest lists its
// files), what it had to leave out, that its database is damaged or was left unfinished
// (Manifest::leftUnfinished), and how to restore it here.
// `damaged` is the note of a damaged database (damagedNote); empty for a sound one.
std::string readme(const Manifest& manifest, const std::vector<LeftOut>& leftOut = {}, std::string_view damaged = {});

// What a backup of a library whose database is damaged says of it, in its read-me, the window
// and an unattended run's standard error.
inline constexpr std::string_view damagedDatabaseNote =
    "The library's database (Zelt/Data/health.sqlite) is damaged: the backup holds it as it was on disk. "
    "Restored, it opens on the page that rebuilds the index from the record files.";

// What a backup of a database a writer left unfinished (createLeftUnfinished) says of it, in its
// read-me, the window, the restore window and an unattended run's standard error.
inline constexpr std::string_view leftUnfinishedNote =
    "The library's database (Zelt/Data/health.sqlite) was left unfinished by a program that stopped while "
    "writing to it: the backup holds it and its journal (Zelt/Data/health.sqlite-journal) as they were on disk, "
    "and a copy of both, played back, reads whole. Restored, the journal is played back as Zelt opens the "
    "database, and nothing of the library's data is missing.";

// The note of this backup of a damaged database: damagedDatabaseNote, or, where the database
// reads whole and its journal or write-ahead log is what is damaged, the same of that companion.
// A restore knows only that the database was damaged (the manifest's flag) and says
// damagedDatabaseNote.
std::string damagedNote(const std::optional<DatabaseError::Companion>& companion);

// The running program's installation, when one can be found.
std::optional<InstalledApp> installedApp();
std::optional<InstalledApp> installedApp(const std::filesystem::path& executable);

// Runs `body` with the folder holding the backup's files (see Mount) and returns its value;
// the folder is removed afterwards whether the body returns or throws.
template <class Body>
auto withMounted(const std::filesystem::path& image, const std::optional<std::string>& password, Body&& body,
                 const std::filesystem::path& near = {}, std::stop_token stop = {}) {
    const Mount mount(image, password, near, std::move(stop));
    return std::forward<Body>(body)(mount.root());
}

// From the backup file's header alone; false when it is unreadable or no backup file.
bool isEncrypted(const std::filesystem::path& image);

// The manifest in a mounted backup's root. Throws notABackup when it cannot be read, or
// JSONDecodeError / nlohmann::json::exception when it does not decode.
Manifest readManifest(const std::filesystem::path& root);

// The manifest of a backup file, read from its stream without writing any of its files (the
// manifest comes last, so the whole stream is read and checked). Throws as verify does.
Manifest manifestOf(const std::filesystem::path& image, const std::optional<std::string>& password,
                    std::stop_token stop = {});

// Checks every listed file against its SHA-256; fills only the report's verify fields.
std::pair<Manifest, Report> verify(const std::filesystem::path& image, const std::optional<std::string>& password,
                                   const Progress& progress, std::stop_token stop = {});

// Brings the backup back without ever replacing or deleting a file.
Report restore(const std::filesystem::path& image, const std::optional<std::string>& password,
               const RestoreMode& mode, const Progress& progress, std::stop_token stop = {},
               const Clock& clock = systemClock());

// Removes what backups and restores that were killed left behind for this library: staging
// folders in its data folder (and in the temporary folder, for a library on a read-only
// drive), extracted backups in its Medical folder and in the temporary folder (partial backup
// files beside a destination go at the next backup into that folder).
// Only names of their own making, only this user's, and only what no running backup or
// restore (of this process or another) holds. For the application's start; never throws.
void removeLeftovers(const LibraryPaths& paths);

}  // namespace zelt::Backup
