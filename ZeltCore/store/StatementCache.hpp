#pragma once

// The prepared statements of one SQLite connection, kept for reuse and keyed by their SQL
// text, so that a statement run for every document or every file is compiled once.
//
// Threads: none of its own, and no lock. It belongs to one Database, which holds its
// connection lock around every call here and for as long as a lease lives. The same thread may
// take a second lease while the first is still in use (a statement run from the row handler of
// another): a statement in use is never handed out twice, the second lease gets one of its own.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace zelt {

class StatementCache final {
    struct Entry {
        std::string sql;
        sqlite3_stmt* handle = nullptr;
        bool inUse = false;
    };

public:
    // Enough for every statement of indexing and of the scan, with room for the screens'.
    static constexpr std::size_t defaultCapacity = 64;

    // One use of a prepared statement. When it goes, a cached statement is reset and its
    // bindings cleared (no read stays open, no bound text stays in memory); a statement of its
    // own is finalized.
    class Lease final {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        // Null for SQL without a statement (only spaces or comments), as SQLite gives it.
        sqlite3_stmt* get() const { return handle_; }

    private:
        friend class StatementCache;
        Lease(sqlite3_stmt* handle, Entry* entry) : handle_(handle), entry_(entry) {}

        sqlite3_stmt* handle_ = nullptr;
        Entry* entry_ = nullptr;  // null: the statement is this lease's own
    };

    explicit StatementCache(sqlite3* db, std::size_t capacity = defaultCapacity);
    // Finalizes every statement; no lease may outlive the cache.
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The first statement of `sql`, prepared now or before. When the cache is full, the
    // statement used longest ago that is not in use makes room; when every one is in use, the
    // new statement is not kept. Throws DatabaseError (prepare); a failed preparation is not kept.
    Lease acquire(std::string_view sql);

    std::size_t size() const { return entries_.size(); }
    // How many statements were compiled (cache misses and statements of their own).
    std::uint64_t preparedCount() const { return prepared_; }

private:
    sqlite3_stmt* prepare(std::string_view sql, bool keep);
    bool evictOne();

    sqlite3* db_;
    std::size_t capacity_;
    std::list<Entry> entries_;  // the most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> bySQL_;  // views of Entry::sql
    std::uint64_t prepared_ = 0;
};

}  // namespace zelt
