#include "ZeltCore/store/SQLiteMessage.hpp"

#include <sqlite3.h>

#include <string_view>

#include "ZeltCore/store/ConnectionVFS.hpp"
#include "ZeltCore/store/DatabaseError.hpp"

namespace zelt {

int sqliteErrorCode(sqlite3* handle) {
    const int code = sqlite3_extended_errcode(handle);
    // A file the connection's VFS kept SQLite from: what a journal named, so damage.
    if ((code & 0xFF) == SQLITE_IOERR && ConnectionVFS::refusalBehind(handle)) return SQLITE_CORRUPT;
    if ((code & 0xFF) != SQLITE_READONLY || code == SQLITE_READONLY_DBMOVED) return code;
    int moved = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0)
        return SQLITE_READONLY_DBMOVED;
    return code;
}

std::string sqliteErrorMessage(sqlite3* handle) {
    const char* message = sqlite3_errmsg(handle);
    return sqliteErrorMessage(handle, message ? std::string(message) : std::string());
}

std::string sqliteErrorMessage(sqlite3* handle, const std::string& text) {
    // SQLite was playing back a journal that names a file of none of its databases as its
    // super-journal, which it would delete: the journal is damage, told as the journal's.
    if (const std::optional<std::string> refused = ConnectionVFS::refusalBehind(handle)) {
        const std::string why =
            "it names a file outside the database for SQLite to delete, " + *refused + " (" + text + ")";
        return DatabaseError::companionDamaged(DatabaseError::Companion::journal, why).message();
    }
    const int code = sqliteErrorCode(handle);
    // A writer stopped in mid-transaction left a journal that only a writing connection can
    // play back; until one has, every read fails with SQLite's puzzling "attempt to write".
    if (code == SQLITE_READONLY_ROLLBACK) {
        return "the library was left unfinished by a program that stopped while writing to it; open the library "
               "for writing once to repair it (" + text + ")";
    }
    // A database file removed, renamed or replaced under an open connection: SQLite gives the
    // words of a read-only database, which would send the user looking at permissions.
    if (code == SQLITE_READONLY_DBMOVED) {
        return "the library's database file was moved or deleted while it was open (" + text + ")";
    }
    // Damage SQLite finds where a virtual table starts (a full-text index whose structure or
    // configuration pages are damaged) comes with its own words, "vtable constructor failed": the
    // code is damage, and the message says so in SQLite's words for damage, so that the text
    // alone, as a reader that carries on keeps it, still tells damage.
    const std::string_view corrupt = sqlite3_errstr(SQLITE_CORRUPT);
    if ((code & 0xFF) == SQLITE_CORRUPT && !text.starts_with(corrupt)) return std::string(corrupt) + " (" + text + ")";
    return text;
}

}  // namespace zelt
