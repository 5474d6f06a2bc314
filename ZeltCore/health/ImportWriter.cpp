/*
 * Runs a thread that takes batches of samples from a bounded queue and inserts them through the
 * target's connection. The reading thread fills the queue with `write` and ends it with `finish`,
 * which lets the thread empty it, or with `abandon`, which makes the thread leave at its next look
 * at the queue or checkpoint. One condition variable serves both sides, for room in the queue and
 * for work in it. A failure is kept on the thread and rethrown on the caller's side after the
 * join.
 */
#include "ZeltCore/health/ImportWriter.hpp"

#include "ZeltCore/health/ImportSaver.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::health {
namespace {

// Stop is looked at before samples 0, 4096, 8192 and so on, counted across transactions, which
// keeps the check cheap for each row.
constexpr std::size_t stopCheckSamples = 4096;

}  // namespace

ImportWriter::ImportWriter(Target target, std::int64_t importId, std::stop_token stop)
    : target_(std::move(target)), importId_(importId), stop_(std::move(stop)) {
    // Started in the body, once every member is built, because `work` uses the lock, the queue and
    // the flags at once.
    thread_ = std::thread([this] { work(); });
}

ImportWriter::~ImportWriter() { abandon(); }

bool ImportWriter::write(std::vector<SampleRow> batch) {
    std::unique_lock guard(lock_);
    // With `maxQueued` at 4, a fifth waiting batch blocks here until `next` takes one. `finished_`
    // is part of the condition because a thread that has ended takes no more batches, and the
    // reader would wait forever.
    changed_.wait(guard, [&] { return queued_.size() < target_.maxQueued || finished_; });
    if (finished_) return false;
    queued_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
}

bool ImportWriter::failed() {
    std::lock_guard guard(lock_);
    return failure_ != nullptr;
}

void ImportWriter::throwIfFailed() {
    if (!failed()) return;
    join();
    std::rethrow_exception(failure_);
}

void ImportWriter::finish() {
    {
        std::lock_guard guard(lock_);
        // Set under the lock, so that the thread cannot test the flag, miss the notification and
        // then sleep for good.
        readingEnded_ = true;
        changed_.notify_all();
    }
    join();
    if (failure_) std::rethrow_exception(failure_);
}

void ImportWriter::abandon() {
    {
        std::lock_guard guard(lock_);
        abandoned_ = true;
        changed_.notify_all();
    }
    join();
}

void ImportWriter::join() {
    // Lets `finish`, `abandon` and the destructor follow one another: a thread already joined is
    // not joined again.
    if (thread_.joinable()) thread_.join();
}

void ImportWriter::checkpoint() {
    throwIfCancelled(stop_);
    std::lock_guard guard(lock_);
    if (abandoned_) throw Abandoned{};
}

std::optional<std::vector<SampleRow>> ImportWriter::next() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !queued_.empty() || readingEnded_ || abandoned_; });
    // Tested before the queue, so abandoning drops waiting batches, whereas an ended reading gives
    // nothing only once the queue is empty.
    if (abandoned_) throw Abandoned{};
    if (queued_.empty()) return std::nullopt;
    std::vector<SampleRow> batch = std::move(queued_.front());
    queued_.pop_front();
    changed_.notify_all();
    return batch;
}

void ImportWriter::work() {
    std::exception_ptr failure;
    try {
        Database& db = target_.db;
        const auto prepareAndStore = [this] {
            if (target_.prepare) target_.prepare([this] { checkpoint(); });
            store();
        };
        if (target_.cacheKiB > 0) {
            // The old size is read back and written as SQLite gave it, negative for KiB or
            // positive for pages, so either form is restored.
            const std::string restore = "PRAGMA cache_size = " + numbers::integer(db.scalar("PRAGMA cache_size", {})) + ";";
            db.execute("PRAGMA cache_size = -" + numbers::integer(target_.cacheKiB) + ";");
            try {
                prepareAndStore();
            } catch (...) {
                db.execute(restore);
                throw;
            }
            db.execute(restore);
        } else {
            prepareAndStore();
        }
    } catch (const Abandoned&) {
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard guard(lock_);
    // Published together with `finished_` under the lock, so a writer woken by this sees both.
    // Being abandoned leaves `failure_` null, as it is no error.
    failure_ = failure;
    finished_ = true;
    queued_.clear();
    changed_.notify_all();
}

void ImportWriter::store() {
    Database& db = target_.db;
    std::size_t done = 0;
    const auto bind = [&](const SampleRow& row, Database::Arguments& arguments) {
        if (done++ % stopCheckSamples == 0) throwIfCancelled(stop_);
        sampleArguments(row, importId_, arguments);
    };
    if (target_.rowsPerCommit == 0) {
        // One transaction, waiting for the reading inside it: nobody else uses this connection.
        db.transaction([&] {
            std::optional<std::vector<SampleRow>> batch;
            std::size_t at = 0;
            db.runEach(target_.insert, [&](Database::Arguments& arguments) {
                // A loop, not a single test, since a batch may be empty; the end of the reading
                // ends the statement's run.
                while (!batch || at == batch->size()) {
                    batch = next();
                    at = 0;
                    if (!batch) return false;
                }
                bind((*batch)[at++], arguments);
                return true;
            });
        });
        return;
    }
    // The samples of one transaction are gathered first, so that the connection is held while
    // they are written, never while the reading is waited for.
    std::vector<std::vector<SampleRow>> chunk;
    for (bool ended = false; !ended;) {
        chunk.clear();
        std::size_t rows = 0;
        while (rows < target_.rowsPerCommit) {
            std::optional<std::vector<SampleRow>> batch = next();
            if (!batch) {
                // Rows gathered before the end are still stored below; the outer loop stops after
                // that.
                ended = true;
                break;
            }
            rows += batch->size();
            chunk.push_back(std::move(*batch));
        }
        if (rows == 0) break;
        db.transaction([&] {
            std::size_t batchAt = 0;
            std::size_t at = 0;
            db.runEach(target_.insert, [&](Database::Arguments& arguments) {
                // Steps over used-up and empty batches, so `at` is a valid index when a row is
                // bound.
                while (batchAt < chunk.size() && at == chunk[batchAt].size()) {
                    ++batchAt;
                    at = 0;
                }
                if (batchAt == chunk.size()) return false;
                bind(chunk[batchAt][at++], arguments);
                return true;
            });
        });
        // Others waiting for the connection take their turn between two transactions.
        std::this_thread::yield();
    }
}

}  // namespace zelt::health
