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

// Stores the samples of one import where they wait for its last step (ImportShadow in the
// library, or ImportStage beside it) on a thread of its own, so that they are written while the
// rest of the export is still being read: the import then takes about as long as the slower of
// the two, not their sum.
//
// Threads: from the constructor until `finish` or `abandon` returns, the writer's thread writes
// through the target's connection; into the library's connection it writes in transactions of
// `rowsPerCommit` samples at most, between which others' calls on that connection go ahead.
// The reading thread hands batches of samples over with `write`; their repeated texts are views
// of the reader's text pool, which only grows meanwhile and never moves a text. The queue of
// batches, the reading's end and the thread's failure are shared under `lock_`; everything else
// belongs to one thread.
class ImportWriter final {
public:
    // Where the samples go: `insert` (the library's statement for one sample, on the target's
    // table) run on `db`, in one transaction or, with `rowsPerCommit`, in transactions of that
    // many samples at most; with `cacheKiB`, the connection's page cache has that size meanwhile.
    // The reading waits while `maxQueued` batches wait for the thread. `prepare`, when given,
    // runs on the thread before the first sample is stored (the shadow's copy of the stored
    // samples) and calls its argument between steps, which throws once the writer is abandoned
    // or stopped.
    struct Target {
        Database& db;
        std::string insert;
        std::size_t rowsPerCommit = 0;
        int cacheKiB = 0;
        std::size_t maxQueued = 4;
        std::function<void(const std::function<void()>& checkpoint)> prepare = {};
    };

    // Starts the thread, which stores every sample with `importId`. The target's connection
    // must outlive the writer.
    ImportWriter(Target target, std::int64_t importId, std::stop_token stop);
    // Abandons the staging unless it was finished.
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    // Queues samples in reading order; waits while the thread is the target's `maxQueued`
    // batches behind.
    // Returns false, dropping them, once the thread has failed.
    bool write(std::vector<SampleRow> batch);
    // Whether the thread has failed (its failure is thrown by `finish` or `throwIfFailed`).
    bool failed();
    void throwIfFailed();
    // No more samples: the thread stores those still queued and ends. Waits for it and
    // rethrows its failure (DatabaseError, or Cancelled at Stop).
    void finish();
    // Ends the thread without storing what is queued; throws nothing.
    void abandon();

private:
    struct Abandoned {};
    void work();
    // The next batch, or nothing once the reading has ended; throws Abandoned.
    std::optional<std::vector<SampleRow>> next();
    void join();
    // Throws Cancelled at Stop and Abandoned once abandoned.
    void checkpoint();

    void store();

    Target target_;
    std::int64_t importId_;
    std::stop_token stop_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<SampleRow>> queued_;
    bool readingEnded_ = false;
    bool abandoned_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace zelt::health
