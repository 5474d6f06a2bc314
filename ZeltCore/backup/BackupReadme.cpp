#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupHoldings.hpp"
#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt::Backup {
namespace {

// What brings back what was left out, for the reasons it was left out for (LeftOut::reasonFor):
// only the system can be asked to let an account read a file; a failing disk and a share
// that went away are no matter of permission. Nothing for what a backup never holds (links).
std::optional<std::string> adviceFor(const std::vector<LeftOut>& leftOut) {
    const auto any = [&](std::string_view reason) {
        return std::any_of(leftOut.begin(), leftOut.end(),
                           [&](const LeftOut& missing) { return missing.reason == reason; });
    };
    std::vector<std::string> steps;
    if (any(unreadable::permissionDenied))
        steps.emplace_back("let your account read what says \"" + std::string(unreadable::permissionDenied) + "\"");
    if (any(unreadable::diskReadError))
        steps.emplace_back(
            "copy what met a disk read error from that disk while it can still be read, and have the "
            "disk checked or replaced");
    if (any(unreadable::shareDidNotAnswer)) steps.emplace_back("connect the network share that did not answer again");
    if (steps.empty()) return std::nullopt;
    std::string text = "What to do: ";
    for (std::size_t i = 0; i < steps.size(); ++i)
        text += (i == 0 ? "" : i + 1 == steps.size() ? "; and " : "; ") + steps[i];
    return text + "; then back up again.";
}

}  // namespace

std::string damagedNote(const std::optional<DatabaseError::Companion>& companion) {
    if (!companion) return std::string(damagedDatabaseNote);
    const std::string which = *companion == DatabaseError::Companion::journal
                                  ? "journal beside the library's database (Zelt/Data/health.sqlite-journal) is damaged"
                                  : "write-ahead log beside the library's database (Zelt/Data/health.sqlite-wal) is "
                                    "damaged or belongs to another database";
    return "The " + which +
           ": the backup holds it and the database as they were on disk. Restored, they open on the page that "
           "rebuilds the index from the record files.";
}

std::string readme(const Manifest& manifest, const std::vector<LeftOut>& leftOut, std::string_view damaged) {
    const bool damagedDatabase = !damaged.empty();
    // Only what this backup holds, whatever the options allowed.
    const Holdings holds = holdingsOf(manifest);
    std::string contents;
    if (holds.imaging) contents += "imaging studies, ";
    if (holds.healthExport) contents += "the Apple Health export, ";
    if (holds.app) contents += "a copy of the Zelt program (" + std::string(appName) + ") and ";
    contents += "Zelt's data";

    // The read-me is read by whoever unpacked the file; it says how, for the next time. A file
    // with a password opens only in Zelt.
    std::vector<std::string> byHand;
    if (manifest.encrypted) {
        byHand = {"Restore by hand: not possible, as this backup has a password; use File → Restore from Backup…",
                  "in Zelt to restore it into a new folder or into your library."};
    } else {
        byHand = {"Restore by hand: unpack the backup file in a terminal with",
                  "  tail -c +" + numbers::integer(static_cast<std::int64_t>(BackupImageHeader::bytes) + 1) +
                      " \"<this .zeltbackup>\" | zstd -d | tar -x",
                  "then copy the Medical folder from it to where you keep your records and start Zelt on it",
                  "(File → Settings… → Library → Change Folder…, or for one run: Zelt_ROOT=\"<the copied folder>\" "
                  "Zeltara)."};
        // A file whose read failed part way has a note of its name in the stream after it.
        const bool fileLeftOut =
            std::any_of(leftOut.begin(), leftOut.end(), [](const LeftOut& missing) { return !missing.isFolder; });
        if (fileLeftOut)
            byHand.emplace_back("A file left out above after part of it was read comes out of such an unpack as a "
                                "short note under its name, not as the file.");
    }
    const std::string copy = leftOut.empty() ? "Medical/ is a complete copy of your Medical folder: "
                                             : "Medical/ is a copy of your Medical folder without what is left out "
                                               "below: ";
    // A damaged database counts nothing, and a count that could not be taken is none: its
    // documents are not said to be none.
    const std::optional<std::int64_t> documents = manifest.counted(&Manifest::documents);
    const std::optional<std::int64_t> pages = manifest.counted(&Manifest::pages);
    std::string counted;
    if (damagedDatabase) {
        counted = "its documents, not counted as the database is damaged,";
    } else if (!documents && !pages) {
        counted = "its documents and transcribed pages, not counted,";
    } else {
        counted = (documents ? text::counted(*documents, "document") : "its documents, not counted") + " (" +
                  (pages ? text::counted(*pages, "transcribed page") : "transcribed pages not counted") + "),";
    }
    std::vector<std::string> lines{
        std::string(appTitle) + " · backup of " + ISO::day(manifest.createdAt),
        "",
        copy + counted,
        contents,
        "(database, translations, extracted data, saved chats).",
        "",
    };
    if (damagedDatabase) {
        lines.emplace_back(damaged);
        lines.emplace_back("");
    } else if (manifest.leftUnfinished.value_or(false)) {
        lines.emplace_back(leftUnfinishedNote);
        lines.emplace_back("");
    }
    if (!leftOut.empty()) {
        lines.push_back("Left out, as Zelt could not read " + std::string(leftOut.size() == 1 ? "it" : "them") + ":");
        for (const LeftOut& missing : leftOut) lines.push_back("  " + missing.description());
        lines.emplace_back("");
        if (const std::optional<std::string> advice = adviceFor(leftOut)) {
            lines.push_back(*advice);
            lines.emplace_back("");
        }
    }
    lines.emplace_back("Restore with Zelt: File → Restore from Backup…, then choose this backup file.");
    lines.insert(lines.end(), byHand.begin(), byHand.end());
    for (const char* line : {"Every file's SHA-256 is listed in \"Zelt Backup.json\".", "",
                             "Not included: your OpenAI API key and saved PDF passwords — re-enter them in File → "
                             "Settings…."})
        lines.emplace_back(line);
    return text::join(lines, "\n");
}

}  // namespace zelt::Backup
