#pragma once

#include "ZeltCore/util/Error.hpp"
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelt {

// A failure to open, prepare or step. what() is the full description text.
class DatabaseError final : public Error {
public:
    enum class Kind { open, prepare, step };

    // `code` is SQLite's extended result code, 0 where none is known.
    static DatabaseError open(std::string message, int code = 0);
    static DatabaseError prepare(std::string message, std::string sql, int code = 0);
    static DatabaseError step(std::string message, std::string sql, int code = 0);
    // A step (or a prepare) ended by Database::interrupt or an `each` interrupt test: SQLite's
    // own "interrupted".
    static DatabaseError interrupted(std::string sql, Kind kind = Kind::step);

    // What lies beside a database under its name and is played into it or read with it.
    enum class Companion { journal, writeAheadLog };
    // Zelt found the database's journal or write-ahead log damaged (or another database's)
    // before SQLite could play it back or read it, for the reason `why` (for the log): damage,
    // told in words as the companion's.
    static DatabaseError companionDamaged(Companion companion, const std::string& why);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::string& sql() const { return sql_; }
    int code() const { return code_; }
    std::string errorDescription() const { return what(); }
    // The statement was ended on purpose (interrupted), not by a fault of the database.
    bool interrupted() const { return interrupted_; }

    // What failed, in words for a person, as a failure of the library's database: "The
    // library's database is read-only." Neither SQLite's message nor the statement, which
    // belong in the log.
    std::string inWords() const;
    // The same from the description (what()) of a DatabaseError, as the readers that carry on
    // keep it; none for any other text.
    static std::optional<std::string> inWords(std::string_view description);
    // The database has a journal of a writer that stopped, which only a writing open rolls back.
    bool leftUnfinished() const;
    // A write was refused (SQLite's "read-only" family; a read-only connection's read that met
    // such a journal is refused so where SQLite does not say more).
    bool refusedAWrite() const;
    // The database file is damaged or is no database at all: only a new one, made from the
    // record files, gets past it (DamagedDatabase).
    bool damaged() const;
    // The same from the description (what()) of a DatabaseError, as the readers that carry on
    // keep it; false for any other text.
    static bool damaged(std::string_view description);
    // The companion whose damage this is (companionDamaged); none for any other failure.
    std::optional<Companion> damagedCompanion() const;
    // The database file was removed, renamed or replaced while the connection had it open: its
    // writes fail from then on, and what it still reads is no longer the library's file. Like
    // damage, only a new database, made from the record files, gets past it (unless the file now
    // at its place opens).
    bool movedAway() const;
    // The same from the description (what()) of a DatabaseError; false for any other text.
    static bool movedAway(std::string_view description);
    // Whether `words` (inWords' text, as a window shows it) tell of a database file that was
    // moved or deleted rather than of another failure.
    static bool wordsSayMovedAway(std::string_view words);
    // A write found no room on its disk (SQLite's "database or disk is full").
    bool diskFull() const;

private:
    DatabaseError(Kind kind, std::string message, std::string sql, int code);
    // SQLite's code, or the one its message names when none was kept.
    int knownCode() const;

    Kind kind_;
    std::string message_;
    std::string sql_;
    int code_ = 0;
    bool interrupted_ = false;
};

}  // namespace zelt
