#include "ZeltCore/store/DatabaseError.hpp"

#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

// Long scripts would swamp the message; the start of the statement is enough to find it.
constexpr std::size_t shownSQLCharacters = 300;

std::string describe(DatabaseError::Kind kind, const std::string& message, const std::string& sql) {
    switch (kind) {
        case DatabaseError::Kind::open:
            return "SQLite open failed: " + message;
        case DatabaseError::Kind::prepare:
            return "SQLite prepare failed: " + message + "\n" + text::graphemePrefix(sql, shownSQLCharacters);
        case DatabaseError::Kind::step:
            break;
    }
    return "SQLite step failed: " + message + "\n" + text::graphemePrefix(sql, shownSQLCharacters);
}

}  // namespace

DatabaseError::DatabaseError(Kind kind, std::string message, std::string sql)
    : Error(describe(kind, message, sql)),
      kind_(kind),
      message_(std::move(message)),
      sql_(std::move(sql)) {}

DatabaseError DatabaseError::open(std::string message) { return DatabaseError(Kind::open, std::move(message), {}); }

DatabaseError DatabaseError::prepare(std::string message, std::string sql) {
    return DatabaseError(Kind::prepare, std::move(message), std::move(sql));
}

DatabaseError DatabaseError::step(std::string message, std::string sql) {
    return DatabaseError(Kind::step, std::move(message), std::move(sql));
}

DatabaseError DatabaseError::interrupted(std::string sql, Kind kind) {
    DatabaseError error(kind, "interrupted", std::move(sql));
    error.interrupted_ = true;
    return error;
}

}  // namespace zelt
