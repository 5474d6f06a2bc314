#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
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
    std::vector<Row> query(std::string_view sql, const Arguments& arguments);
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
