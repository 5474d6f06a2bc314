/*
 * Hands out compiled SQLite statements by their SQL text and takes them back when the lease ends.
 * acquire moves a statement it already has to the front of the list; otherwise it compiles the
 * text, first evicting from the back when the list is full. A lease with an entry gives its
 * statement back to the cache, and one without an entry finalizes it. The list owns the texts and
 * handles while the map holds views and iterators into it, so both must change together.
 */
#include "ZeltCore/store/StatementCache.hpp"

#include <sqlite3.h>

#include <climits>

#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/SQLiteMessage.hpp"

namespace zelt {

// The source is emptied so that its destructor finalizes null, which SQLite ignores, and does not
// release the entry a second time.
StatementCache::Lease::Lease(Lease&& other) noexcept : handle_(other.handle_), entry_(other.entry_) {
    other.handle_ = nullptr;
    other.entry_ = nullptr;
}

StatementCache::Lease::~Lease() {
    if (!entry_) {
        sqlite3_finalize(handle_);
        return;
    }
    // reset repeats the last step's error, which its caller has already reported.
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
    entry_->inUse = false;
}

StatementCache::StatementCache(sqlite3* db, std::size_t capacity) : db_(db), capacity_(capacity) {}

StatementCache::~StatementCache() {
    for (const Entry& entry : entries_) sqlite3_finalize(entry.handle);
}

sqlite3_stmt* StatementCache::prepare(std::string_view sql, bool keep) {
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw DatabaseError::prepare("statement too long", std::string(sql));
    sqlite3_stmt* handle = nullptr;
    const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
    const int result = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &handle, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(handle);
        if (result == SQLITE_INTERRUPT)
            throw DatabaseError::interrupted(std::string(sql), DatabaseError::Kind::prepare);
        throw DatabaseError::prepare(sqliteErrorMessage(db_), std::string(sql), sqliteErrorCode(db_));
    }
    ++prepared_;
    return handle;
}

bool StatementCache::evictOne() {
    for (auto entry = entries_.end(); entry != entries_.begin();) {
        --entry;
        if (entry->inUse) continue;
        // The map's key is a view of the entry's text, so it has to go before the list node that
        // owns that text.
        bySQL_.erase(entry->sql);
        sqlite3_finalize(entry->handle);
        entries_.erase(entry);
        return true;
    }
    return false;
}

StatementCache::Lease StatementCache::acquire(std::string_view sql) {
    if (const auto found = bySQL_.find(sql); found != bySQL_.end()) {
        const auto entry = found->second;
        // Re-entered while this statement is being stepped: resetting it would end the outer use.
        if (entry->inUse) return Lease(prepare(sql, false), nullptr);
        // splice relinks the node without moving it, so the map's iterators and views stay valid.
        entries_.splice(entries_.begin(), entries_, entry);
        entry->inUse = true;
        return Lease(entry->handle, &*entry);
    }
    if (capacity_ == 0 || (entries_.size() >= capacity_ && !evictOne())) return Lease(prepare(sql, false), nullptr);
    sqlite3_stmt* handle = prepare(sql, true);
    // Text without a statement has nothing to keep.
    if (!handle) return Lease(nullptr, nullptr);
    entries_.push_front(Entry{std::string(sql), handle, true});
    // Keyed by the entry's own copy, as the caller's text may not live as long as the cache.
    bySQL_.emplace(entries_.front().sql, entries_.begin());
    return Lease(handle, &entries_.front());
}

}  // namespace zelt
