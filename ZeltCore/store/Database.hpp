#pragma once

// One SQLite connection.
//
// Threads: a Database may be shared between threads. Every call holds the connection's
// recursive lock for its whole length (a transaction's or savepoint's for its body, `each`'s
// while its row handler runs), so calls from other threads wait and a body or row handler may
// call back into the same connection on its own thread. That lock is the only one: SQLite opens
// the connection without its own per-call lock (SQLITE_OPEN_NOMUTEX), so nothing may reach the
// connection except through these calls.
//
// Statements are prepared once per SQL text and kept (StatementCache) while the connection is
// open; a statement run again while it is still being stepped (the same SQL from a row handler)
// gets one of its own. Two connections to one file (the app's writer and its read-only reader)
// share nothing here; SQLite's file locks and busy timeout order them.
//
// Every connection goes through a VFS of its own (ConnectionVFS), which lets SQLite delete
// nothing but the journal, write-ahead log and shared-memory files of the databases it opened.
//
// `interrupt` is the one call that does not take the connection's lock: another thread uses it
// to end what runs on the connection now, without waiting for it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/store/SQLArgument.hpp"

struct sqlite3;

namespace zelt {

class ConnectionVFS;
class StatementCache;

class Database final {
public:
    using Arguments = std::vector<SQLArgument>;

    // Throws DatabaseError (open, or step from the foreign-keys pragma).
    Database(const std::filesystem::path& path, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs every statement of a script; rows are discarded. Not cached: scripts run once.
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
    // Attaches the database file at `path` as `schema` for the length of `body`, holding the
    // connection's lock throughout (no other thread's call sees the name), and detaches it on
    // every path. The attached file is only to be read: its journal is off, so that a
    // transaction begun on every attached file (as "BEGIN IMMEDIATE;" begins one) still commits
    // as one file, without a super-journal. Throws DatabaseError and what `body` throws.
    void withAttached(const std::filesystem::path& path, std::string_view schema, const std::function<void()>& body);
    // True from BEGIN to COMMIT or ROLLBACK.
    bool inTransaction();
    // Caps the bytes of any text or blob a statement may make or read ("string or blob too
    // big" beyond), for connections that run statements written by others.
    void limitValueLength(int bytes);

    // Ends the statement running on this connection, and every long one started until
    // `clearInterrupt`, with DatabaseError (step, "interrupted"; `interrupted()` true). Safe to
    // call from any thread while the Database lives; returns at once. Short statements started
    // afterwards (a ROLLBACK among them) still run, so a transaction cut short is rolled back.
    void interrupt();
    // Lets statements run to their end again.
    void clearInterrupt();
    bool isInterrupted() const { return interrupted_.load(std::memory_order_relaxed); }

private:
    friend class TransactionBatch;

    // `begin`, the body, `end`; `undo` when either throws, and the error rethrown.
    void atomically(std::string_view begin, std::string_view end, std::string_view undo,
                    const std::function<void()>& body);

    DatabaseError stepError(std::string_view sql) const;
    // SQLite's progress handler: ends the statement when interrupted.
    static int progress(void* context);

    std::unique_ptr<ConnectionVFS> vfs_;  // outlives the connection, which closes in the destructor's body
    sqlite3* handle_ = nullptr;
    std::unique_ptr<StatementCache> statements_;  // used only with lock_ held
    const std::function<bool()>* interrupt_ = nullptr;  // of the innermost running `each` that brought one
    std::atomic<bool> interrupted_{false};              // set by `interrupt` from any thread
    std::recursive_mutex lock_;
};

}  // namespace zelt
