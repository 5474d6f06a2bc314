#include "ZeltCore/store/Database.hpp"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "ZeltCore/store/ConnectionVFS.hpp"
#include "ZeltCore/store/SQLiteMessage.hpp"
#include "ZeltCore/store/StatementCache.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

// Binds the arguments by position. Bind results are ignored on purpose: a surplus argument
// has no effect, a missing one leaves NULL.
void bindArguments(const Database::Arguments& arguments, sqlite3_stmt* statement) {
    int parameter = 1;
    for (const SQLArgument& argument : arguments) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    sqlite3_bind_null(statement, parameter);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    sqlite3_bind_text(statement, parameter, v.c_str(), -1, SQLITE_TRANSIENT);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    sqlite3_bind_int64(statement, parameter, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    sqlite3_bind_double(statement, parameter, v);
                } else {
                    static_assert(std::is_same_v<T, bool>);
                    sqlite3_bind_int64(statement, parameter, v ? 1 : 0);
                }
            },
            argument.value());
        ++parameter;
    }
}

// The cached statement of `sql` with the arguments bound.
StatementCache::Lease prepared(StatementCache& cache, std::string_view sql, const Database::Arguments& arguments) {
    StatementCache::Lease statement = cache.acquire(sql);
    bindArguments(arguments, statement.get());
    return statement;
}

SQLValue readColumn(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return SQLValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return SQLValue(sqlite3_column_double(statement, column));
        case SQLITE_NULL:
            return SQLValue();
        default: {
            // TEXT and BLOB alike: the bytes up to the first NUL, made valid UTF-8.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            if (!text) return SQLValue(std::string());
            return SQLValue(text::toValidUTF8(std::string_view(text, std::strlen(text))));
        }
    }
}

// `path` as SQLite takes it for a plain file name: a name that begins with "file:" would be read as
// a URI, whose parameters may choose another VFS.
std::string plainFileName(const std::filesystem::path& path) {
    const std::string name = path.string();
    return name.starts_with("file:") ? "./" + name : name;
}

std::shared_ptr<const Row::Index> columnIndex(sqlite3_stmt* statement) {
    auto index = std::make_shared<Row::Index>();
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        // A repeated name maps to its last column.
        (*index)[name ? std::string(name) : std::string()] = static_cast<std::size_t>(i);
    }
    return index;
}

}  // namespace

Database::Database(const std::filesystem::path& path, bool readOnly) : vfs_(std::make_unique<ConnectionVFS>()) {
    // NOMUTEX: the connection lock below already serialises every use of the connection, so
    // SQLite's own lock around each call would only be taken a second time.
    const int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                               : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    const int result = sqlite3_open_v2(plainFileName(path).c_str(), &handle_, flags, vfs_->name());
    // The constructor's own failures do not run the destructor, so the handle is closed here.
    try {
        if (result != SQLITE_OK) {
            throw DatabaseError::open(sqliteErrorMessage(handle_), sqlite3_extended_errcode(handle_));
        }
        sqlite3_busy_timeout(handle_, 10000);
        sqlite3_progress_handler(handle_, 4000, &Database::progress, this);
        execute("PRAGMA foreign_keys = ON;");
        statements_ = std::make_unique<StatementCache>(handle_);
    } catch (...) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
        throw;
    }
}

Database::~Database() {
    // The statements first: a connection closes only once none is left.
    statements_.reset();
    if (sqlite3_close(handle_) != SQLITE_OK) {
        // A statement left unfinished: SQLite closes the connection once it is finished, and
        // the connection's VFS stays registered for it until then.
        sqlite3_close_v2(handle_);
        static_cast<void>(vfs_.release());
    }
}

DatabaseError Database::stepError(std::string_view sql) const {
    if (sqlite3_errcode(handle_) == SQLITE_INTERRUPT) return DatabaseError::interrupted(std::string(sql));
    return DatabaseError::step(sqliteErrorMessage(handle_), std::string(sql), sqliteErrorCode(handle_));
}

int Database::progress(void* context) {
    // Asked every few thousand steps of SQLite's machine, on the thread that holds the lock.
    const auto* self = static_cast<const Database*>(context);
    if (self->interrupted_.load(std::memory_order_relaxed)) return 1;
    return self->interrupt_ && (*self->interrupt_)() ? 1 : 0;
}

void Database::interrupt() {
    interrupted_.store(true, std::memory_order_relaxed);
    // What runs now stops at once; what starts later stops at its next progress check, since a
    // statement started while none runs clears SQLite's own mark.
    sqlite3_interrupt(handle_);
}

void Database::clearInterrupt() { interrupted_.store(false, std::memory_order_relaxed); }

void Database::execute(std::string_view sql) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        if (sqlite3_errcode(handle_) == SQLITE_INTERRUPT) {
            sqlite3_free(error);
            throw DatabaseError::interrupted(text);
        }
        std::string message = error ? sqliteErrorMessage(handle_, error) : sqliteErrorMessage(handle_);
        sqlite3_free(error);
        throw DatabaseError::step(std::move(message), text, sqliteErrorCode(handle_));
    }
}

void Database::run(std::string_view sql, const Arguments& arguments) {
    std::lock_guard guard(lock_);
    const StatementCache::Lease statement = prepared(*statements_, sql, arguments);
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) throw stepError(sql);
}

void Database::runEach(std::string_view sql, const std::function<bool(Arguments&)>& next) {
    std::lock_guard guard(lock_);
    const StatementCache::Lease statement = statements_->acquire(sql);
    Arguments arguments;
    for (;;) {
        arguments.clear();
        if (!next(arguments)) return;
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
        bindArguments(arguments, statement.get());
        const int result = sqlite3_step(statement.get());
        if (result != SQLITE_ROW && result != SQLITE_DONE) throw stepError(sql);
    }
}

std::vector<Row> Database::query(std::string_view sql, const Arguments& arguments) {
    std::lock_guard guard(lock_);
    const StatementCache::Lease statement = prepared(*statements_, sql, arguments);
    sqlite3_stmt* const handle = statement.get();

    std::vector<Row> rows;
    int columns = 0;
    std::shared_ptr<const Row::Index> shared;
    int result;
    while ((result = sqlite3_step(handle)) == SQLITE_ROW) {
        // Columns are read once the statement runs: a schema change since it was prepared
        // prepares it again at its first step.
        if (!shared) {
            columns = sqlite3_column_count(handle);
            shared = columnIndex(handle);
        }
        Row row{shared, {}};
        row.values.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) row.values.push_back(readColumn(handle, i));
        rows.push_back(std::move(row));
    }
    if (result != SQLITE_DONE) throw stepError(sql);
    return rows;
}

void Database::each(std::string_view sql, const Arguments& arguments, const RowHandler& onRow,
                    const std::function<bool()>& interrupt) {
    std::lock_guard guard(lock_);
    // The progress handler is the connection's and asks `interrupt_`. A row handler's own
    // `each` keeps the outer interrupt unless it brings one, and the outer one is put back on
    // every path before this returns.
    struct Restore {
        const std::function<bool()>*& current;
        const std::function<bool()>* outer;
        ~Restore() { current = outer; }
    } restore{interrupt_, interrupt_};
    if (interrupt) interrupt_ = &interrupt;
    const StatementCache::Lease statement = prepared(*statements_, sql, arguments);
    sqlite3_stmt* const handle = statement.get();

    int columns = 0;
    std::vector<std::string> names;
    Row row;
    int result;
    while ((result = sqlite3_step(handle)) == SQLITE_ROW) {
        // As in query: the columns of the statement as it runs.
        if (!row.index) {
            columns = sqlite3_column_count(handle);
            for (int i = 0; i < columns; ++i) {
                const char* name = sqlite3_column_name(handle, i);
                names.emplace_back(name ? name : "");
            }
            row.index = columnIndex(handle);
        }
        row.values.clear();
        for (int i = 0; i < columns; ++i) row.values.push_back(readColumn(handle, i));
        if (!onRow(names, row)) return;
    }
    if (result != SQLITE_DONE) throw stepError(sql);
}

std::int64_t Database::scalar(std::string_view sql, const Arguments& arguments) {
    const std::vector<Row> rows = query(sql, arguments);
    if (rows.empty() || rows.front().values.empty()) return 0;
    const SQLValue& first = rows.front().values.front();
    return first.kind() == SQLValue::Kind::integer ? std::get<std::int64_t>(first.value) : 0;
}

void Database::transaction(const std::function<void()>& body) {
    atomically("BEGIN IMMEDIATE;", "COMMIT;", "ROLLBACK;", body);
}

void Database::savepoint(const std::function<void()>& body) {
    atomically("SAVEPOINT unit;", "RELEASE unit;", "ROLLBACK TO unit; RELEASE unit;", body);
}

void Database::atomically(std::string_view begin, std::string_view end, std::string_view undo,
                          const std::function<void()>& body) {
    std::lock_guard guard(lock_);
    // Through the statement cache: parsing these anew for every document of a scan cost more
    // than some of the document's rows.
    run(begin, {});
    try {
        body();
        run(end, {});
    } catch (...) {
        try {
            execute(undo);
        } catch (...) {
            // The body's (or the ending's) error is the one worth reporting.
        }
        throw;
    }
}

void Database::withAttached(const std::filesystem::path& path, std::string_view schema,
                            const std::function<void()>& body) {
    std::lock_guard guard(lock_);
    const std::string name(schema);
    run("ATTACH DATABASE ? AS " + name, {plainFileName(path)});
    try {
        execute("PRAGMA " + name + ".journal_mode = OFF;");
        body();
    } catch (...) {
        try {
            execute("DETACH DATABASE " + name + ";");
        } catch (...) {
            // The body's error is the one worth reporting; the name goes with the connection.
        }
        throw;
    }
    execute("DETACH DATABASE " + name + ";");
}

bool Database::inTransaction() {
    std::lock_guard guard(lock_);
    return sqlite3_get_autocommit(handle_) == 0;
}

void Database::limitValueLength(int bytes) {
    std::lock_guard guard(lock_);
    sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, bytes);
}

}  // namespace zelt
