#pragma once

// The SHA-256 of every file of a backup as its stream passes, computed on a thread of its own so
// that hashing one block overlaps reading, decrypting and decompressing the next: a verify then
// takes about as long as the slowest of those stages, not their sum.
//
// Threads: one caller thread starts files and adds their bytes (copied into the queue); the
// hashing thread takes them in order. The queue, its free buffers and the end are shared under
// `lock_`; the digests belong to the hashing thread until `digests` has waited for it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zelt::Backup {

class BackupDigests final {
public:
    BackupDigests();
    // Waits for the thread; what it had not hashed yet is dropped.
    ~BackupDigests();
    BackupDigests(const BackupDigests&) = delete;
    BackupDigests& operator=(const BackupDigests&) = delete;

    // The bytes added until the next `start` or `digests` are the file at `path`'s.
    void start(std::string path);
    // Copies `bytes` into the queue; waits while `maxQueuedBytes` wait to be hashed.
    void add(std::string_view bytes);
    // Every file started, by path, with the lower-case hexadecimal SHA-256 of its bytes (a path
    // started twice keeps its last file's); waits for the thread. Call once.
    std::unordered_map<std::string, std::string> digests();

    static constexpr std::size_t maxQueuedBytes = 8u << 20;

private:
    struct Piece {
        bool startsFile = false;
        std::string path;   // of the file a starting piece begins
        std::string bytes;  // a buffer taken from `spare_`, given back once hashed
    };
    void work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Piece> queued_;
    std::vector<std::string> spare_;
    std::size_t queuedBytes_ = 0;
    bool ended_ = false;
    std::unordered_map<std::string, std::string> digests_;
    std::thread thread_;
};

}  // namespace zelt::Backup
