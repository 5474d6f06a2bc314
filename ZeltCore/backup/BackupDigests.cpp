/*
 * Hashes a stream of files on a worker thread fed by a bounded queue. `start` and `add` push
 * pieces that `work` takes in order, so a start marker also closes the digest of the file before
 * it. `start` must come before a file's first `add`.
 */
#include "ZeltCore/backup/BackupDigests.hpp"

#include "ZeltCore/platform/Sha256.hpp"

namespace zelt::Backup {

// `thread_` is declared last, so the members `work` uses exist before it runs.
BackupDigests::BackupDigests() : thread_([this] { work(); }) {}

BackupDigests::~BackupDigests() {
    {
        const std::lock_guard guard(lock_);
        ended_ = true;
        queued_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackupDigests::start(std::string path) {
    {
        const std::lock_guard guard(lock_);
        queued_.push_back(Piece{true, std::move(path), {}});
    }
    changed_.notify_all();
}

void BackupDigests::add(std::string_view bytes) {
    if (bytes.empty()) return;
    Piece piece;
    {
        std::unique_lock guard(lock_);
        // Tested before the block is counted, so even one above the limit gets in: with 7 MiB
        // queued, a 3 MiB block makes 10 MiB and the next call waits.
        changed_.wait(guard, [&] { return queuedBytes_ < maxQueuedBytes; });
        queuedBytes_ += bytes.size();
        if (!spare_.empty()) {
            piece.bytes = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    piece.bytes.assign(bytes);  // outside the lock, so the thread is not kept waiting
    {
        const std::lock_guard guard(lock_);
        queued_.push_back(std::move(piece));
    }
    changed_.notify_all();
}

std::unordered_map<std::string, std::string> BackupDigests::digests() {
    {
        const std::lock_guard guard(lock_);
        ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
    return std::move(digests_);
}

void BackupDigests::work() {
    Sha256 hasher;
    std::string file;  // the path of the file being hashed
    bool hashing = false;
    const auto finishFile = [&] {
        if (hashing) digests_[file] = hasher.finish();
        hashing = false;
    };
    for (;;) {
        Piece piece;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return !queued_.empty() || ended_; });
            // The end counts only once the queue is empty, so `digests` still gets everything
            // queued before it.
            if (queued_.empty()) break;
            piece = std::move(queued_.front());
            queued_.pop_front();
        }
        if (piece.startsFile) {
            finishFile();
            file = std::move(piece.path);
            hashing = true;
            continue;
        }
        hasher.update(piece.bytes);
        {
            const std::lock_guard guard(lock_);
            // Counted off only after hashing, and before the move below takes the buffer whose
            // size is read.
            queuedBytes_ -= piece.bytes.size();
            spare_.push_back(std::move(piece.bytes));
        }
        changed_.notify_all();
    }
    finishFile();
}

}  // namespace zelt::Backup
