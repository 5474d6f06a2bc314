#include "ZeltCore/store/Database.hpp"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

std::string errorMessage(sqlite3* handle) {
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

// Finalizes on every path, so no statement outlives the call that prepared it.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};

// Binds the arguments by position. Bind results are ignored on purpose: a surplus argument
// has no effect, a missing one leaves NULL.
void bindArguments(const Database::Arguments& arguments, Statement& statement) {
    int parameter = 1;
    for (const SQLArgument& argument : arguments) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    sqlite3_bind_null(statement.handle, parameter);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    sqlite3_bind_text(statement.handle, parameter, v.c_str(), -1, SQLITE_TRANSIENT);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    sqlite3_bind_int64(statement.handle, parameter, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    sqlite3_bind_double(statement.handle, parameter, v);
                } else {
                    static_assert(std::is_same_v<T, bool>);
                    sqlite3_bind_int64(statement.handle, parameter, v ? 1 : 0);
                }
            },
            argument.value());
        ++parameter;
    }
}

// Prepares the first statement of `sql` and binds the arguments.
void prepare(sqlite3* db, const std::string& sql, const Database::Arguments& arguments, Statement& statement) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK) {
        throw DatabaseError::prepare(errorMessage(db), sql);
    }
    bindArguments(arguments, statement);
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

Database::Database(const std::filesystem::path& path, bool readOnly) {
    const int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX)
                               : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
    const int result = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
    // The constructor's own failures do not run the destructor, so the handle is closed here.
    try {
        if (result != SQLITE_OK) {
            throw DatabaseError::open(errorMessage(handle_));
        }
        sqlite3_busy_timeout(handle_, 10000);
        execute("PRAGMA foreign_keys = ON;");
    } catch (...) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
        throw;
    }
}

Database::~Database() { sqlite3_close_v2(handle_); }

void Database::execute(std::string_view sql) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? std::string(error) : errorMessage(handle_);
        sqlite3_free(error);
        throw DatabaseError::step(std::move(message), text);
    }
}

void Database::run(std::string_view sql, const Arguments& arguments) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    Statement statement;
    prepare(handle_, text, arguments, statement);
    const int result = sqlite3_step(statement.handle);
    if (result != SQLITE_ROW && result != SQLITE_DONE) throw DatabaseError::step(errorMessage(handle_), text);
}

void Database::runEach(std::string_view sql, const std::function<bool(Arguments&)>& next) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    Statement statement;
    prepare(handle_, text, {}, statement);
    Arguments arguments;
    for (;;) {
        arguments.clear();
        if (!next(arguments)) return;
        sqlite3_reset(statement.handle);
        sqlite3_clear_bindings(statement.handle);
        bindArguments(arguments, statement);
        const int result = sqlite3_step(statement.handle);
        if (result != SQLITE_ROW && result != SQLITE_DONE) throw DatabaseError::step(errorMessage(handle_), text);
    }
}

std::vector<Row> Database::query(std::string_view sql, const Arguments& arguments) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    Statement statement;
    prepare(handle_, text, arguments, statement);

    const int columns = sqlite3_column_count(statement.handle);
    const std::shared_ptr<const Row::Index> shared = columnIndex(statement.handle);

    std::vector<Row> rows;
    int result;
    while ((result = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        Row row{shared, {}};
        row.values.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) row.values.push_back(readColumn(statement.handle, i));
        rows.push_back(std::move(row));
    }
    if (result != SQLITE_DONE) throw DatabaseError::step(errorMessage(handle_), text);
    return rows;
}

void Database::each(std::string_view sql, const Arguments& arguments, const RowHandler& onRow,
                    const std::function<bool()>& interrupt) {
    std::lock_guard guard(lock_);
    const std::string text(sql);
    // The handler is the connection's; it is removed on every path before the lock is let go.
    struct ProgressHandler {
        sqlite3* handle;
        ~ProgressHandler() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } progress{handle_};
    if (interrupt) {
        sqlite3_progress_handler(
            handle_, 4000,
            [](void* context) { return (*static_cast<const std::function<bool()>*>(context))() ? 1 : 0; },
            const_cast<std::function<bool()>*>(&interrupt));
    }
    Statement statement;
    prepare(handle_, text, arguments, statement);

    const int columns = sqlite3_column_count(statement.handle);
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(statement.handle, i);
        names.emplace_back(name ? name : "");
    }
    Row row{columnIndex(statement.handle), {}};
    int result;
    while ((result = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        row.values.clear();
        for (int i = 0; i < columns; ++i) row.values.push_back(readColumn(statement.handle, i));
        if (!onRow(names, row)) return;
    }
    if (result != SQLITE_DONE) throw DatabaseError::step(errorMessage(handle_), text);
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
    execute(begin);
    try {
        body();
        execute(end);
    } catch (...) {
        try {
            execute(undo);
        } catch (...) {
            // The body's (or the ending's) error is the one worth reporting.
        }
        throw;
    }
}

bool Database::inTransaction() {
    std::lock_guard guard(lock_);
    return sqlite3_get_autocommit(handle_) == 0;
}

}  // namespace zelt
