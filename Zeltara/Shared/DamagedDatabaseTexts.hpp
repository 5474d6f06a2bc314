#pragma once

// The words of the way forward from a damaged library database: the main window's error page
// offers it, the settings window points to it.

#include <string_view>

namespace zeltara::texts {

inline constexpr std::string_view rebuildAction = "Rebuild the Index…";
inline constexpr std::string_view rebuildConfirmButton = "Rebuild the Index";
inline constexpr std::string_view rebuildQuestion = "Rebuild the index from the record files?";
// What the rebuild does and what it cannot bring back: the Apple Health tables and the readings
// of imported measurement logs live only in the database; everything else is in the record
// files or is found again by the scan.
inline constexpr std::string_view rebuildExplanation =
    "The damaged database is kept in the folder Zelt/Data under a new name (“health.damaged-” and the date and "
    "time); nothing is deleted. A new database is made from the record files: every document with the text of its "
    "pages, what was found in it, and your edits and tags. Then the Medical folder is scanned.\n\n"
    "Two things live only in the database and come back only when imported again: Apple Health data (import the "
    "export again) and readings imported from measurement logs (import each log again).";
// The settings window's rebuild while the database is damaged: the way forward is the main
// window's, which keeps the damaged file (named as rebuildAction names it).
inline constexpr std::string_view rebuildDamagedNote =
    "The library's database is damaged, so no library is open. “Rebuild the Index…” in the main window keeps the "
    "damaged file and makes a new database from the record files.";

}  // namespace zeltara::texts
