#pragma once

// The words of the way forward from a damaged library database, or from one moved or deleted
// under Zelt, which has the same way forward: the main window's error page offers it, the
// settings window and the visit summary point to it.

#include <string>
#include <string_view>

namespace zeltara::texts {

inline constexpr std::string_view rebuildAction = "Rebuild the Index…";
inline constexpr std::string_view rebuildConfirmButton = "Rebuild the Index";
inline constexpr std::string_view rebuildQuestion = "Rebuild the index from the record files?";
// What the rebuild does and what it cannot bring back: the Apple Health tables and the readings
// of imported measurement logs live only in the database; everything else is in the record
// files or is found again by the scan. Of a damaged database, that it is kept under a new name;
// of one that was moved or deleted (`movedAway`), that there is no file to keep, and that one put
// back first is opened as it is.
std::string rebuildExplanation(bool movedAway);
// The settings window's rebuild while the database is damaged, moved or deleted: the way
// forward is the main window's (named as rebuildAction names it).
std::string rebuildDamagedNote(bool movedAway);

}  // namespace zeltara::texts
