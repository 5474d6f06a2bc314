/*
 * Builds the wording shown around a rebuild of the library's index. One flag, whether the database
 * is gone rather than damaged, chooses the sentences about the old file.
 */
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"

namespace zeltara::texts {

std::string rebuildExplanation(bool movedAway) {
    // Both variants end in a space because the shared text is appended straight after them.
    const std::string kept =
        movedAway
            ? "The library's database is no longer in the folder Zelt/Data: it was moved or deleted. If you moved it, "
              "put it back there as “health.sqlite” before you rebuild: Zelt then opens it as it is, and rebuilds "
              "nothing. Otherwise there is no file to keep, and nothing is deleted. "
            : "The damaged database is kept in the folder Zelt/Data under a new name (“health.damaged-” and the date "
              "and time); nothing is deleted. ";
    // This part holds for both cases; the blank line parts what is remade from what must be
    // imported again.
    return kept +
           "A new database is made from the record files: every document with the text of its pages, what was found "
           "in it, and your edits and tags. Then the Medical folder is scanned.\n\n"
           "Two things live only in the database and come back only when imported again: Apple Health data (import "
           "the export again) and readings imported from measurement logs (import each log again).";
}

// The button's name is spelled out in both sentences, so a change to rebuildAction must be
// repeated here.
std::string rebuildDamagedNote(bool movedAway) {
    if (movedAway) {
        return "The library's database was moved or deleted, so no library is open. “Rebuild the Index…” in the main "
               "window makes a new database from the record files.";
    }
    return "The library's database is damaged, so no library is open. “Rebuild the Index…” in the main window keeps "
           "the damaged file and makes a new database from the record files.";
}

}  // namespace zeltara::texts
