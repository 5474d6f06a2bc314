#pragma once

// The steps shared by the two kinds of restore (BackupRestore.cpp, BackupMerge.cpp).

#include <filesystem>
#include <stop_token>

#include "ZeltCore/backup/Backup.hpp"

namespace zelt::Backup {

class Landing;

// Whether the backup's file at `source` holds the bytes its list promises (`entry`'s SHA-256);
// false for one that cannot be read.
bool matchesItsChecksum(const FileEntry& entry, const std::filesystem::path& source);

// Brings one backup file to `destination` unless something is there already: the same
// checksum counts as already present, anything else (or an unreadable file) as a conflict
// left untouched. A new file appears whole or not at all; across drives it goes through
// `landing`. One that is not in the backup, whose bytes there disagree with its checksum, or
// that cannot be placed (its folder cannot be made, the drive refuses its name), is named in
// the report's `notRestored` with why, and not placed. Throws BackupError
// (diskFull) only when there is no room for it, as there is none for the rest either.
void placeFile(const FileEntry& entry, const std::filesystem::path& source, const std::filesystem::path& destination,
               Report& report, Landing& landing);

// Adds what is missing to the open library, then its database work: the pre-restore copy,
// the index rebuild, the Apple Health tables and the measurement logs. A library database whose
// copy cannot be made soundly is damaged: the report says so, and nothing is written into it.
// A disk without room for the copy of a sound one throws BackupError::diskFull.
void merge(Library& library, const Manifest& manifest, const std::filesystem::path& medical, Report& report,
           const Progress& progress, const std::stop_token& stop, const Clock& clock);

}  // namespace zelt::Backup
