#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>

namespace zelt {

// A failure to open, prepare or step. what() is the full description text.
class DatabaseError final : public Error {
public:
    enum class Kind { open, prepare, step };

    static DatabaseError open(std::string message);
    static DatabaseError prepare(std::string message, std::string sql);
    static DatabaseError step(std::string message, std::string sql);
    // A step (or a prepare) ended by Database::interrupt or an `each` interrupt test: SQLite's
    // own "interrupted".
    static DatabaseError interrupted(std::string sql, Kind kind = Kind::step);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::string& sql() const { return sql_; }
    std::string errorDescription() const { return what(); }
    // The statement was ended on purpose (interrupted), not by a fault of the database.
    bool interrupted() const { return interrupted_; }

private:
    DatabaseError(Kind kind, std::string message, std::string sql);

    Kind kind_;
    std::string message_;
    std::string sql_;
    bool interrupted_ = false;
};

}  // namespace zelt
