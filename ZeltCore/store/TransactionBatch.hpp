#pragma once

// Many small units of database work (one document each) in few write transactions. A commit
// waits for the disk to flush, which on a slow disk costs many times the work of one document;
// so units share a transaction that is committed once it has lasted `maxDuration` or held
// `maxUnits` units. Each unit keeps itself atomic with a savepoint (Database::savepoint), so a
// failing unit is undone alone and the units before it stay.
//
// Threads: a batch belongs to the thread that made it. While its transaction is open it holds
// the connection's lock, so other threads' calls on the same connection wait at most one batch;
// readers on other connections wait at most for its commit.

#include <chrono>
#include <cstddef>
#include <functional>

namespace zelt {

class Database;

class TransactionBatch final {
public:
    static constexpr std::chrono::milliseconds defaultDuration{250};
    static constexpr std::size_t defaultUnits = 200;

    // Begins the first transaction ("BEGIN IMMEDIATE;"). Throws DatabaseError.
    explicit TransactionBatch(Database& db, std::chrono::milliseconds maxDuration = defaultDuration,
                              std::size_t maxUnits = defaultUnits);
    // Commits what is open, so that the units done before a failure stay; a failing commit is
    // rolled back (the units of that batch are then undone, and will be redone by a later scan).
    ~TransactionBatch();
    TransactionBatch(const TransactionBatch&) = delete;
    TransactionBatch& operator=(const TransactionBatch&) = delete;

    // Counts a finished unit; commits and begins the next transaction when a bound is reached.
    // Throws DatabaseError.
    void unitDone();
    // Runs before every commit (files the rows refer to are flushed there). What it throws
    // ends the batch without a commit.
    void beforeCommit(std::function<void()> step) { beforeCommit_ = std::move(step); }
    // Commits the open transaction; the batch then stays closed. Throws DatabaseError.
    void commit();

private:
    void begin();

    Database& db_;
    std::chrono::milliseconds maxDuration_;
    std::size_t maxUnits_;
    std::chrono::steady_clock::time_point started_{};
    std::size_t units_ = 0;
    bool open_ = false;
    std::function<void()> beforeCommit_;
};

}  // namespace zelt
