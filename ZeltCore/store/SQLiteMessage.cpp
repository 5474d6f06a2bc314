#include "ZeltCore/store/SQLiteMessage.hpp"

#include <sqlite3.h>

namespace zelt {

std::string sqliteErrorMessage(sqlite3* handle) {
    const char* message = sqlite3_errmsg(handle);
    std::string text = message ? std::string(message) : std::string();
    // A writer stopped in mid-transaction left a journal that only a writing connection can
    // play back; until one has, every read fails with SQLite's puzzling "attempt to write".
    if (sqlite3_extended_errcode(handle) == SQLITE_READONLY_ROLLBACK) {
        text = "the library was left unfinished by a program that stopped while writing to it; open the library "
               "for writing once to repair it (" + text + ")";
    }
    return text;
}

}  // namespace zelt
