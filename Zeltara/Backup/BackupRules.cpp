/*
 * Turns plain values and backup manifests into the decisions and texts the backup window shows,
 * keeping no state between calls. RestorePane takes its summary box, its restore button's title
 * and its password rule from here.
 */
#include "Zeltara/Backup/BackupRules.hpp"

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "Zeltara/Model/BackupRecord.hpp"
#include "Zeltara/Model/BackupTexts.hpp"
#include "Zeltara/Model/ByteCount.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::backup {

bool passwordsOK(bool encrypt, std::string_view password, std::string_view confirm) {
    if (!encrypt) return true;
    // The length counts graphemes, not bytes: "pässword" passes with 8, though it takes 9 bytes in
    // UTF-8.
    return zelt::text::graphemeCount(password) >= minimumPasswordLength && password == confirm;
}

bool passwordsDiffer(std::string_view password, std::string_view confirm) {
    // An empty field counts as not typed yet: "abc" against "" gives false here, although
    // passwordsOK() refuses the pair when encryption is on.
    return !password.empty() && !confirm.empty() && password != confirm;
}

std::string proposedFileName(zelt::Date today) {
    // The ISO day puts the year first, so backups kept in one folder sort by date.
    return "Zelt Backup " + zelt::calendar::isoDay(today) + std::string(zelt::Backup::fileExtension);
}

std::string lastBackupCaption(const BackupRecord& record) {
    return "Last backup " + BackupTexts::dateAndTime(record.date, false) + " · " + byteCount(record.bytes) +
           BackupTexts::incomplete(record.leftOut, record.damagedDatabase);
}

Summary summaryOf(const zelt::Backup::Manifest& manifest) {
    Summary summary;
    summary.heading = "Backup of " + BackupTexts::dateAndTime(manifest.createdAt, true);
    const std::string files = Fmt::counted(static_cast<std::int64_t>(manifest.files.size()), "file") + " · " +
                              byteCount(manifest.totalBytes) +
                              BackupTexts::incomplete(manifest.leftOut, manifest.damagedDatabase);
    // A damaged database counts nothing: its documents are not said to be none, and the box
    // says what the backup holds instead.
    if (manifest.damagedDatabase.value_or(false)) {
        summary.counts = files;
        summary.databaseNote = std::string(zelt::Backup::damagedDatabaseNote);
    } else {
        // A count the backup could not take says so, rather than 0.
        summary.counts = BackupTexts::counts(manifest, " · ") + " · " + files;
        // An absent flag reads as false. If both flags are set, the damaged branch above wins and
        // this note does not appear.
        if (manifest.leftUnfinished.value_or(false))
            summary.databaseNote = std::string(zelt::Backup::leftUnfinishedNote);
    }
    // What the backup holds, as its read-me says: allowed by its options is not held.
    const zelt::Backup::Holdings holds = zelt::Backup::holdingsOf(manifest);
    // Each part held brings its own separator and the encryption word closes the line, so imaging
    // alone in an open backup gives "imaging · not encrypted" and an empty one just "not
    // encrypted".
    std::string contents;
    if (holds.imaging) contents += "imaging · ";
    if (holds.healthExport) contents += "Apple Health export · ";
    if (holds.app) contents += "Zelt program · ";
    summary.contents = contents + (manifest.encrypted ? "encrypted" : "not encrypted");
    return summary;
}

std::string restoreButtonTitle(bool mergeMode) {
    return mergeMode ? "Restore Missing Files" : "Choose Folder & Restore…";
}

bool needsPassword(bool checkedEncrypted, const zelt::Backup::Manifest* opened) {
    // `opened` may be null, which means that no backup is open yet; the header check then decides
    // alone.
    return checkedEncrypted || (opened && opened->encrypted);
}

}  // namespace zeltara::backup
