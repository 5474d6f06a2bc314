#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/health/SampleRow.hpp"

namespace zelt {
class Database;
}

namespace zelt::health {

// Stores one import in one transaction on a thread of its own, so that the export's samples
// are written while the rest of the export is still being read: the import then takes about
// as long as the slower of the two, not their sum.
//
// Threads: from the constructor until `commit` or `abandon` returns, only the writer's thread
// uses the database (it holds the connection's lock for the whole transaction, so any other
// call on the connection waits for it). The reading thread hands batches of samples over with
// `write`; their repeated texts are views of the reader's text pool, which only grows meanwhile
// and never moves a text. The queue of batches, the reading's end, the rest of the work and the
// thread's failure are shared under `lock_`; everything else belongs to one thread.
class ImportWriter final {
public:
    // Runs in the transaction after the last sample, on the writer's thread.
    using Rest = std::function<void(Database& db, std::int64_t importId, std::int64_t samplesAdded)>;

    // Starts the thread: it opens the transaction and clears what the import rebuilds (the
    // days from `cutoff`, or every health row for a full import). `db` must outlive the writer.
    ImportWriter(Database& db, std::optional<std::string> cutoff, std::stop_token stop);
    // Abandons the import unless it was committed.
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    // Queues samples in reading order; waits while the thread is `maxQueued` batches behind.
    // Returns false, dropping them, once the thread has failed.
    bool write(std::vector<SampleRow> batch);
    // Whether the thread has failed (its failure is thrown by `commit` or `throwIfFailed`).
    bool failed();
    void throwIfFailed();
    // No more samples: the thread writes those still queued, runs `rest` and commits. Waits for
    // the thread and rethrows its failure (DatabaseError, Cancelled, or what `rest` threw), after
    // which nothing of the import is stored.
    void commit(Rest rest);
    // Rolls back whatever was written and waits for the thread; throws nothing.
    void abandon();

    static constexpr std::size_t maxQueued = 4;

private:
    struct Abandoned {};
    void work(std::optional<std::string> cutoff);
    void save(const std::optional<std::string>& cutoff);
    // The next batch, or nothing once the reading has ended; throws Abandoned.
    std::optional<std::vector<SampleRow>> next();
    void join();

    Database& db_;
    std::stop_token stop_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<SampleRow>> queued_;
    bool readingEnded_ = false;
    bool abandoned_ = false;
    bool finished_ = false;
    std::optional<Rest> rest_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace zelt::health
