/*
 * Hashes a stream on a worker thread through a ring of buffers. submitted_ and hashed_ only grow:
 * their difference is the number of buffers waiting, and each modulo ring gives its side's next
 * slot. The owner repeats acquire, fill and submit, then calls finish, which waits until the
 * counters meet.
 */
#include "ZeltCore/platform/HashingThread.hpp"

namespace zelt {

HashingThread::HashingThread() {
    for (auto& buffer : buffers_) buffer.resize(bufferSize);
    worker_ = std::thread([this] { work(); });
}

HashingThread::~HashingThread() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

char* HashingThread::acquire() {
    std::unique_lock guard(lock_);
    // With 6 submitted and 2 hashed, all four slots are taken and the caller waits.
    changed_.wait(guard, [&] { return submitted_ - hashed_ < ring; });
    return buffers_[submitted_ % ring].data();
}

void HashingThread::submit(std::size_t length) {
    {
        const std::lock_guard guard(lock_);
        lengths_[submitted_ % ring] = length;
        ++submitted_;
    }
    changed_.notify_all();
}

std::string HashingThread::finish() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return hashed_ == submitted_; });
    return hash_.finish();
}

void HashingThread::work() {
    for (;;) {
        std::size_t slot = 0;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return hashed_ < submitted_ || stopping_; });
            // Stopping ends the thread only once everything submitted is hashed.
            if (hashed_ == submitted_) return;
            slot = hashed_ % ring;
        }
        // Runs without the lock so the owner can go on submitting; the slot is not handed out
        // again until hashed_ rises.
        hash_.update(std::string_view(buffers_[slot].data(), lengths_[slot]));
        {
            const std::lock_guard guard(lock_);
            ++hashed_;
        }
        changed_.notify_all();
    }
}

}  // namespace zelt
