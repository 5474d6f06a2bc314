#pragma once

// The backup controller's result texts, from the core's manifest and report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Clock.hpp"

namespace zelt::Backup {
struct Manifest;
struct Report;
}  // namespace zelt::Backup

namespace zeltara::BackupTexts {

// "12 documents", "30 pages" and "5 Apple Health samples" joined by `separator`; a count that
// could not be taken says so ("documents not counted"), never 0.
std::string counts(const zelt::Backup::Manifest& manifest, std::string_view separator);

// "Backed up 1 234 files — 12 documents, 30 pages, 5 Apple Health samples — 1.2 MB, encrypted."
// (the counts as `counts` gives them). With a damaged database, which counts nothing: "Backed up
// 1 234 files with the damaged database as it was — 1.2 MB."
std::string backedUp(const zelt::Backup::Manifest& manifest, std::int64_t bytes, bool damagedDatabase = false);

// What an incomplete backup left out, one item a line after the heading "Left out, as Zelt
// could not read them:"; past `shown` items, how many more the backup's README.txt lists.
std::string leftOut(const std::vector<std::string>& descriptions, std::size_t shown = 8);

// What a restore could not place, one item a line after the heading "Not restored, as Zelt
// could not place them:"; past `shown` items, how many more the activity log names.
std::string notRestored(const std::vector<std::string>& descriptions, std::size_t shown = 8);

// What an incomplete backup lacks: that its database is the damaged file as it was (`damaged`,
// the backup's Backup::damagedNote; empty for a sound one), then what it left out (leftOut),
// each where there is any.
std::string lacking(const std::vector<std::string>& leftOut, std::string_view damaged, std::size_t shown = 8);

// "20 Nov 2026 at 10:15" with abbreviated months, or "20 November 2026 at 10:15"; local time.
// The backup window and the settings window's "Last backup" show backups in this one form.
std::string dateAndTime(zelt::Instant instant, bool longMonth);

// " · incomplete (5 left out)" after a backup's date and size where it left something out,
// else nothing (also for a count below one, which no backup writes); " · incomplete (damaged
// database)" where it holds the damaged database as it was (both joined where both hold): both
// windows' "Last backup" and the restore pane mark an incomplete one so.
std::string incomplete(const std::optional<std::int64_t>& leftOut, const std::optional<bool>& damagedDatabase = {});

// "All N files match their checksums" (the window adds its tick), or "K of N files don't match: "
// and the first five paths.
std::string verified(const zelt::Backup::Manifest& manifest, const zelt::Backup::Report& report);

}  // namespace zeltara::BackupTexts
