#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "ZeltCore/health/SampleRow.hpp"

namespace zelt {
class Database;
}

namespace zelt::health {

// Stores the samples of one import in its stage (ImportStage) on a thread of its own, so that
// they are written while the rest of the export is still being read: the import then takes
// about as long as the slower of the two, not their sum. The library's database is not used.
//
// Threads: from the constructor until `finish` or `abandon` returns, only the writer's thread
// uses the stage's connection. The reading thread hands batches of samples over with `write`;
// their repeated texts are views of the reader's text pool, which only grows meanwhile and never
// moves a text. The queue of batches, the reading's end and the thread's failure are shared
// under `lock_`; everything else belongs to one thread.
class ImportWriter final {
public:
    // Starts the thread, which stores every sample with `importId`. `stage` must outlive the
    // writer.
    ImportWriter(Database& stage, std::int64_t importId, std::stop_token stop);
    // Abandons the staging unless it was finished.
    ~ImportWriter();
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;

    // Queues samples in reading order; waits while the thread is `maxQueued` batches behind.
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

    static constexpr std::size_t maxQueued = 4;

private:
    struct Abandoned {};
    void work();
    // The next batch, or nothing once the reading has ended; throws Abandoned.
    std::optional<std::vector<SampleRow>> next();
    void join();

    Database& stage_;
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
