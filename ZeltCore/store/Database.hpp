#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/store/SQLArgument.hpp"

struct sqlite3;

namespace zelt {

// One SQLite connection. Every call holds a recursive lock for its whole length, so a
// connection can be shared between threads and a transaction body may call back into it.
class Database final {
public:
    using Arguments = std::vector<SQLArgument>;

    // Throws DatabaseError (open, or step from the foreign-keys pragma).
    Database(const std::filesystem::path& path, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs every statement of a script; rows are discarded.
    void execute(std::string_view sql);
    // Runs the first statement of `sql` once.
    void run(std::string_view sql, const Arguments& arguments);
    // Prepares the first statement of `sql` once and runs it for every argument list that
    // `next` fills, until `next` returns false: many rows through one statement.
    void runEach(std::string_view sql, const std::function<bool(Arguments&)>& next);
    std::vector<Row> query(std::string_view sql, const Arguments& arguments);
    // Steps `sql` and hands each row, with the result's column names by position (a repeated
    // name stays repeated), to `onRow` without keeping it; `onRow` returns false to end early. `interrupt`, when given, is asked every few thousand steps of SQLite's machine (and
    // so also while no row comes); true ends the statement with DatabaseError (step,
    // "interrupted"). Bounds the time and memory of statements written by others.
    using RowHandler = std::function<bool(const std::vector<std::string>& columns, const Row& row)>;
    void each(std::string_view sql, const Arguments& arguments, const RowHandler& onRow,
              const std::function<bool()>& interrupt = {});
    // The first cell of the first row when it is an integer; 0 otherwise.
    std::int64_t scalar(std::string_view sql, const Arguments& arguments);
    // BEGIN IMMEDIATE, the body, COMMIT; ROLLBACK and rethrow the body's error when it throws.
    void transaction(const std::function<void()>& body);
    // SAVEPOINT, the body, RELEASE; when it throws, ROLLBACK TO and RELEASE (only the body's
    // work is undone) and the body's error is rethrown. Inside an open transaction this makes
    // the body atomic without ending that transaction.
    void savepoint(const std::function<void()>& body);
    // True from BEGIN to COMMIT or ROLLBACK.
    bool inTransaction();

private:
    friend class TransactionBatch;

    // `begin`, the body, `end`; `undo` when either throws, and the error rethrown.
    void atomically(std::string_view begin, std::string_view end, std::string_view undo,
                    const std::function<void()>& body);

    sqlite3* handle_ = nullptr;
    std::recursive_mutex lock_;
};

}  // namespace zelt
