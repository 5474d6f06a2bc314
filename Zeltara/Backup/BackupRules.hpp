#pragma once

// The backup window's rules and texts, without widgets.

#include <optional>
#include <string>
#include <string_view>

#include "ZeltCore/util/Calendar.hpp"

namespace zelt::Backup {
struct Manifest;
}

namespace zeltara {
struct BackupRecord;
}

namespace zeltara::backup {

// The fewest user-perceived characters a new backup's password has.
inline constexpr std::size_t minimumPasswordLength = 8;

// True without encryption; with it, a password of at least eight graphemes typed twice alike.
bool passwordsOK(bool encrypt, std::string_view password, std::string_view confirm);
// "The passwords don't match." shows only once both fields hold text.
bool passwordsDiffer(std::string_view password, std::string_view confirm);

// "Zelt Backup 2026-11-20.zeltbackup".
std::string proposedFileName(zelt::Date today);

// "Last backup 20 Nov 2026 at 10:15 · 1.2 GB" (local time), and " · incomplete (2 left out)"
// for one that had to leave out what it could not read (" · incomplete (damaged database)" for
// one that holds a damaged database as it was).
std::string lastBackupCaption(const BackupRecord& record);

// The lines of an opened backup's summary box.
struct Summary {
    std::string heading;   // "Backup of 20 November 2026 at 10:15"
    // "12 documents · 30 pages · 5 Apple Health samples · 1 234 files · 1.2 GB" ("documents not
    // counted" where the backup could not take that count), and " · incomplete (2 left out)" for
    // a backup that had to leave out what it could not read.
    // A backup of a damaged database counts only its files: "1 234 files · 1.2 GB · incomplete
    // (damaged database)".
    std::string counts;
    std::string contents;  // "imaging · Apple Health export · Zelt program · not encrypted": what it holds
    // What a backup holds of a database it could not snapshot: of a damaged one
    // (Backup::damagedDatabaseNote), or of one a writer left unfinished
    // (Backup::leftUnfinishedNote), which is counted all the same; none otherwise.
    std::optional<std::string> databaseNote;

    bool operator==(const Summary&) const = default;
};
Summary summaryOf(const zelt::Backup::Manifest& manifest);

std::string restoreButtonTitle(bool mergeMode);

// A password is asked for an image whose check said so, and for an opened backup whose manifest
// says it is encrypted (so a reopened window still passes the password along).
bool needsPassword(bool checkedEncrypted, const zelt::Backup::Manifest* opened);

}  // namespace zeltara::backup
