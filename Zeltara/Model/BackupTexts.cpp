/*
 * Builds the English sentences that tell the user how a backup, a check or a restore went. Each
 * function makes its string from its arguments alone, except that `dateAndTime` also depends on
 * the machine's time zone. The texts are composed from one another: `backedUp` embeds `counts`,
 * `lacking` embeds `leftOut`, and both problem lists share one layout.
 */
#include "Zeltara/Model/BackupTexts.hpp"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <chrono>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/backup/BackupReport.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/ByteCount.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::BackupTexts {

namespace {

std::string grouped(std::int64_t count) { return Fmt::grouped(zelt::numbers::integer(count)); }

// The heading, then the first `shown` items a line each, then how many more `where` holds.
std::string listed(std::string heading, const std::vector<std::string>& items, std::size_t shown,
                   const std::string& where) {
    // With 10 items and `shown` at 8 this gives eight lines and then "…and 2 more"; with exactly 8
    // there is no closing line. The size test also keeps the unsigned subtraction from wrapping.
    for (std::size_t i = 0; i < items.size() && i < shown; ++i) heading += "\n" + items[i];
    if (items.size() > shown) heading += "\n…and " + grouped(static_cast<std::int64_t>(items.size() - shown)) + " more, " + where;
    return heading;
}

}  // namespace

std::string dateAndTime(zelt::Instant instant, bool longMonth) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
    // The offset applied is the one in force at that instant, so a backup made in summer time
    // keeps its summer hour when shown in winter.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    // The C locale's names are English whatever the user's locale.
    return QLocale::c().toString(local, longMonth ? QStringLiteral("d MMMM yyyy 'at' HH:mm")
                                                  : QStringLiteral("d MMM yyyy 'at' HH:mm"))
        .toStdString();
}

// 5 left out with a damaged database gives " · incomplete (damaged database, 5 left out)"; 0 and
// none give an empty string. The text brings its own leading separator, so it can be appended to a
// line without testing it first.
std::string incomplete(const std::optional<std::int64_t>& leftOut, const std::optional<bool>& damagedDatabase) {
    const bool damaged = damagedDatabase.value_or(false);
    // A count below one (a crafted manifest's) says nothing that could be shown.
    const bool someLeftOut = leftOut && *leftOut >= 1;
    if (!someLeftOut && !damaged) return "";
    std::string what = damaged ? "damaged database" : "";
    if (someLeftOut) what += (damaged ? ", " : "") + Fmt::grouped(zelt::numbers::integer(*leftOut)) + " left out";
    return " · incomplete (" + what + ")";
}

// All three parts are present in a fixed order even when a count is none, so the result has the
// separator exactly twice.
std::string counts(const zelt::Backup::Manifest& manifest, std::string_view separator) {
    using zelt::Backup::Manifest;
    const std::optional<std::int64_t> documents = manifest.counted(&Manifest::documents);
    const std::optional<std::int64_t> pages = manifest.counted(&Manifest::pages);
    const std::optional<std::int64_t> samples = manifest.counted(&Manifest::healthSamples);
    return (documents ? zelt::text::counted(*documents, "document") : "documents not counted") + std::string(separator) +
           (pages ? zelt::text::counted(*pages, "page") : "pages not counted") + std::string(separator) +
           (samples ? Fmt::counted(*samples, "Apple Health sample") : "Apple Health samples not counted");
}

std::string backedUp(const zelt::Backup::Manifest& manifest, std::int64_t bytes, bool damagedDatabase) {
    const auto files = static_cast<std::int64_t>(manifest.files.size());
    // The counts are passed over here, as they would only say three times that nothing was
    // counted.
    if (damagedDatabase) {
        return "Backed up " + Fmt::counted(files, "file") + " with the damaged database as it was — " +
               byteCount(bytes) + (manifest.encrypted ? ", encrypted" : "") + ".";
    }
    return "Backed up " + Fmt::counted(files, "file") + " — " + counts(manifest, ", ") + " — " + byteCount(bytes) +
           (manifest.encrypted ? ", encrypted" : "") + ".";
}

// An empty list would still give the plural heading with nothing under it, so test for that first,
// as `lacking` does.
std::string leftOut(const std::vector<std::string>& descriptions, std::size_t shown) {
    return listed(descriptions.size() == 1 ? "Left out, as Zelt could not read it:"
                                           : "Left out, as Zelt could not read them:",
                  descriptions, shown, "listed in the backup's README.txt");
}

// Here too an empty list gives a bare heading, not an empty string.
std::string notRestored(const std::vector<std::string>& descriptions, std::size_t shown) {
    return listed(descriptions.size() == 1 ? "Not restored, as Zelt could not place it:"
                                           : "Not restored, as Zelt could not place them:",
                  descriptions, shown, "named in the activity log");
}

std::string lacking(const std::vector<std::string>& leftOut, std::string_view damaged, std::size_t shown) {
    std::string text(damaged);
    // The qualified name is needed because the parameter `leftOut` hides the function. The line
    // break goes in only when the damage note comes before it.
    if (!leftOut.empty()) text += (text.empty() ? "" : "\n") + BackupTexts::leftOut(leftOut, shown);
    return text;
}

// Any failed file decides the wording. On success the number is the report's count of verified
// files; on failure the total is the manifest's file count, so 2 failures among 10 files read "2
// of 10 files don't match: " and the two paths.
std::string verified(const zelt::Backup::Manifest& manifest, const zelt::Backup::Report& report) {
    // The restore pane shows the line beside a tick of its own.
    if (report.failedFiles.empty()) {
        if (report.verifiedFiles == 1) return "The 1 file matches its checksum";
        return "All " + Fmt::counted(report.verifiedFiles, "file") + " match their checksums";
    }
    const auto failed = static_cast<std::int64_t>(report.failedFiles.size());
    std::string text = grouped(failed) + " of " + Fmt::counted(static_cast<std::int64_t>(manifest.files.size()), "file") +
                       (failed == 1 ? " doesn't match: " : " don't match: ");
    // Only the names are capped: with 7 failures the sentence still says 7 but lists the first
    // five.
    const std::size_t shown = std::min<std::size_t>(report.failedFiles.size(), 5);
    // File names on Linux can hold bytes that are not UTF-8, so each path is converted before it
    // joins text meant for display.
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + zelt::text::toValidUTF8(report.failedFiles[i]);
    return text;
}

}  // namespace zeltara::BackupTexts
