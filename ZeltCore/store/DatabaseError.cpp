#include "ZeltCore/store/DatabaseError.hpp"

#include <sqlite3.h>

#include <array>

#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

// Long scripts would swamp the message; the start of the statement is enough to find it.
constexpr std::size_t shownSQLCharacters = 300;

constexpr std::array<std::string_view, 3> descriptionStarts{"SQLite open failed: ", "SQLite prepare failed: ",
                                                            "SQLite step failed: "};

std::string describe(DatabaseError::Kind kind, const std::string& message, const std::string& sql) {
    switch (kind) {
        case DatabaseError::Kind::open:
            return std::string(descriptionStarts[0]) + message;
        case DatabaseError::Kind::prepare:
            return std::string(descriptionStarts[1]) + message + "\n" + text::graphemePrefix(sql, shownSQLCharacters);
        case DatabaseError::Kind::step:
            break;
    }
    return std::string(descriptionStarts[2]) + message + "\n" + text::graphemePrefix(sql, shownSQLCharacters);
}

// Our own messages for a journal or write-ahead log found damaged before SQLite read it.
constexpr std::string_view journalDamage = "the journal beside the database is damaged: ";
constexpr std::string_view logDamage = "the write-ahead log beside the database is damaged or another database's: ";

// The extended result code whose message SQLite gives as `message`; 0 for any other message.
// A failure known only by its text (a description kept as text) is recognised by it.
int codeOfMessage(std::string_view message) {
    // Our own words for a journal left by a stopped writer (see sqliteErrorMessage).
    if (message.starts_with("the library was left unfinished")) return SQLITE_READONLY_ROLLBACK;
    if (message.starts_with("the library's database file was moved or deleted")) return SQLITE_READONLY_DBMOVED;
    // SQLite's own text for a damaged schema, which is not its code's.
    if (message.starts_with("malformed database schema")) return SQLITE_CORRUPT;
    if (message.starts_with(journalDamage) || message.starts_with(logDamage)) return SQLITE_CORRUPT;
    static constexpr std::array<int, 10> codes{SQLITE_READONLY, SQLITE_NOTADB,    SQLITE_CORRUPT, SQLITE_CANTOPEN,
                                               SQLITE_BUSY,     SQLITE_LOCKED,    SQLITE_FULL,    SQLITE_IOERR,
                                               SQLITE_PERM,     SQLITE_INTERRUPT};
    for (const int code : codes) {
        if (message.starts_with(sqlite3_errstr(code))) return code;
    }
    return 0;
}

bool isDamage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

// Which companion `message` tells of as damaged; none for any other message.
std::optional<DatabaseError::Companion> companionOf(std::string_view message) {
    if (message.starts_with(journalDamage)) return DatabaseError::Companion::journal;
    if (message.starts_with(logDamage)) return DatabaseError::Companion::writeAheadLog;
    return std::nullopt;
}

std::string wordsFor(int code, std::string_view message) {
    // The database beside it may be sound: the words name what was found damaged.
    if (const std::optional<DatabaseError::Companion> companion = companionOf(message)) {
        if (*companion == DatabaseError::Companion::journal) {
            return "The journal beside the library's database is damaged; it was not played back, and both were left "
                   "as they are.";
        }
        return "The write-ahead log beside the library's database is damaged or belongs to another database; it was "
               "not read into the database, and both were left as they are.";
    }
    if (code == SQLITE_READONLY_ROLLBACK) {
        return "The library's database was left unfinished by a program that stopped while writing to it; start "
               "Zelt on this Medical folder once to repair it.";
    }
    if (code == SQLITE_READONLY_DBMOVED) return "The library's database was moved or deleted.";
    switch (code & 0xFF) {
        case SQLITE_READONLY: return "The library's database is read-only.";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return "The library's database is damaged or not a database.";
        case SQLITE_CANTOPEN: return "The library's database could not be opened.";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "The library's database was kept busy by another program for too long.";
        case SQLITE_FULL: return "The disk that holds the library's database is full.";
        case SQLITE_IOERR: return "The library's database could not be read from the disk.";
        case SQLITE_PERM:
        case SQLITE_AUTH: return "Zelt is not allowed to read the library's database.";
        case SQLITE_INTERRUPT: return "Reading the library's database was stopped.";
        default: return "The library's database could not be read.";
    }
}

}  // namespace

DatabaseError::DatabaseError(Kind kind, std::string message, std::string sql, int code)
    : Error(describe(kind, message, sql)),
      kind_(kind),
      message_(std::move(message)),
      sql_(std::move(sql)),
      code_(code) {}

DatabaseError DatabaseError::open(std::string message, int code) {
    return DatabaseError(Kind::open, std::move(message), {}, code);
}

DatabaseError DatabaseError::prepare(std::string message, std::string sql, int code) {
    return DatabaseError(Kind::prepare, std::move(message), std::move(sql), code);
}

DatabaseError DatabaseError::step(std::string message, std::string sql, int code) {
    return DatabaseError(Kind::step, std::move(message), std::move(sql), code);
}

DatabaseError DatabaseError::interrupted(std::string sql, Kind kind) {
    DatabaseError error(kind, "interrupted", std::move(sql), SQLITE_INTERRUPT);
    error.interrupted_ = true;
    return error;
}

int DatabaseError::knownCode() const { return code_ != 0 ? code_ : codeOfMessage(message_); }

DatabaseError DatabaseError::companionDamaged(Companion companion, const std::string& why) {
    const std::string_view start = companion == Companion::journal ? journalDamage : logDamage;
    return DatabaseError(Kind::open, std::string(start) + why, {}, SQLITE_CORRUPT);
}

std::optional<DatabaseError::Companion> DatabaseError::damagedCompanion() const { return companionOf(message_); }

std::string DatabaseError::inWords() const { return wordsFor(knownCode(), message_); }

bool DatabaseError::leftUnfinished() const { return knownCode() == SQLITE_READONLY_ROLLBACK; }
bool DatabaseError::refusedAWrite() const { return (knownCode() & 0xFF) == SQLITE_READONLY; }

bool DatabaseError::damaged() const { return isDamage(knownCode()); }
bool DatabaseError::movedAway() const { return knownCode() == SQLITE_READONLY_DBMOVED; }
bool DatabaseError::diskFull() const { return (knownCode() & 0xFF) == SQLITE_FULL; }

namespace {

// The message in a description (what()) of a DatabaseError; none for any other text.
std::optional<std::string_view> messageOfDescription(std::string_view description) {
    for (const std::string_view start : descriptionStarts) {
        if (!description.starts_with(start)) continue;
        const std::string_view message = description.substr(start.size());
        return message.substr(0, message.find('\n'));
    }
    return std::nullopt;
}

// The code of the message in a description (what()) of a DatabaseError; none for any other text.
std::optional<int> codeOfDescription(std::string_view description) {
    const std::optional<std::string_view> message = messageOfDescription(description);
    if (!message) return std::nullopt;
    return codeOfMessage(*message);
}

}  // namespace

std::optional<std::string> DatabaseError::inWords(std::string_view description) {
    const std::optional<std::string_view> message = messageOfDescription(description);
    if (!message) return std::nullopt;
    return wordsFor(codeOfMessage(*message), *message);
}

bool DatabaseError::damaged(std::string_view description) { return isDamage(codeOfDescription(description).value_or(0)); }

bool DatabaseError::movedAway(std::string_view description) {
    return codeOfDescription(description) == SQLITE_READONLY_DBMOVED;
}

bool DatabaseError::wordsSayMovedAway(std::string_view words) { return words == wordsFor(SQLITE_READONLY_DBMOVED, {}); }

}  // namespace zelt
