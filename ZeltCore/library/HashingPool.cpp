/*
 * Hashes a batch of files on background threads that share one lock and one condition variable.
 * Starting a batch resets the counters; a worker claims the next index under the lock, hashes with
 * the lock released and then counts the job as finished. The waiting caller wakes when that count
 * equals the batch size.
 */
#include "ZeltCore/library/HashingPool.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "ZeltCore/library/UnreadableWords.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"

namespace zelt::hashing {

HashingPool::HashingPool() {
    // hardware_concurrency may return 0 when the number is unknown; the lower bound still gives
    // one worker.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, maxWorkers);
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

HashingPool::~HashingPool() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void HashingPool::start(std::span<Job> jobs) {
    {
        const std::lock_guard guard(lock_);
        jobs_ = jobs;
        next_ = 0;
        finished_ = 0;
        failure_ = nullptr;
    }
    changed_.notify_all();
}

void HashingPool::wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return finished_ == jobs_.size(); });
    // Drops the view of the caller's jobs, so the caller may free them. An empty batch passes the
    // wait at once, as 0 equals 0.
    jobs_ = {};
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void HashingPool::work() {
    // Kept from file to file: a fresh mebibyte for each would cost page faults on each.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[chunkSize]);
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return stopping_ || next_ < jobs_.size(); });
        if (stopping_) return;
        Job& job = jobs_[next_++];
        guard.unlock();
        std::exception_ptr failed;
        try {
            job.hash = sha256(job.file, buffer.get());
        } catch (const NotRegularFileError&) {
            job.error = unreadable::notARegularFile;
        } catch (const std::filesystem::filesystem_error& error) {
            job.error = unreadable::reasonFor(error.code());
        } catch (...) {
            failed = std::current_exception();
        }
        guard.lock();
        if (failed) {
            if (!failure_) failure_ = failed;
            // The jobs nobody has taken are given up.
            finished_ += jobs_.size() - next_;
            next_ = jobs_.size();
        }
        if (++finished_ == jobs_.size()) changed_.notify_all();
    }
}

}  // namespace zelt::hashing
