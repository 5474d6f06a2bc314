/*
 * Inflates one zip entry on a worker thread and passes its pieces to the caller through a bounded
 * queue. `work` waits while the queue is full, and `next` waits while it is empty and the entry
 * has not ended. Buffers the caller has finished with go back to the worker for reuse. Both sides
 * wait on one condition variable, so each wait tests its own condition.
 */
#include "ZeltCore/health/ExportStream.hpp"

#include "ZeltCore/platform/ZipArchive.hpp"

namespace zelt::health {

// `thread_` is declared last, so the lock, queue and flags it uses exist before it starts.
ExportStream::ExportStream(const ZipArchive& archive, std::string entry)
    : thread_([this, &archive, entry = std::move(entry)] { work(archive, entry); }) {}

ExportStream::~ExportStream() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::optional<std::string_view> ExportStream::next() {
    {
        std::unique_lock guard(lock_);
        if (!current_.empty()) spare_.push_back(std::move(current_));
        current_.clear();
        changed_.notify_all();
        // Queued pieces go out before the end is reported, so a failure surfaces only after what
        // was read before it.
        changed_.wait(guard, [&] { return !queued_.empty() || ended_; });
        if (!queued_.empty()) {
            current_ = std::move(queued_.front());
            queued_.pop_front();
            changed_.notify_all();
            return std::string_view(current_);
        }
    }
    if (thread_.joinable()) thread_.join();
    // The join above makes this read of `failure_` need no lock.
    if (failure_) std::rethrow_exception(failure_);
    return std::nullopt;
}

void ExportStream::work(const ZipArchive& archive, const std::string& entry) {
    std::exception_ptr failure;
    try {
        archive.read(entry, [&](std::string_view piece) {
            std::string buffer;
            {
                std::unique_lock guard(lock_);
                changed_.wait(guard, [&] { return queued_.size() < maxQueued || stopping_; });
                // Returning false ends the archive's read early.
                if (stopping_) return false;
                if (!spare_.empty()) {
                    buffer = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            buffer.assign(piece);  // outside the lock, so the caller is not kept waiting
            {
                const std::lock_guard guard(lock_);
                queued_.push_back(std::move(buffer));
            }
            changed_.notify_all();
            return true;
        });
    } catch (...) {
        // An exception leaving the thread's function would end the process, so `next` rethrows it
        // on the caller's thread.
        failure = std::current_exception();
    }
    {
        const std::lock_guard guard(lock_);
        failure_ = failure;
        ended_ = true;
    }
    changed_.notify_all();
}

}  // namespace zelt::health
