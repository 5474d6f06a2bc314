#pragma once

// The bytes of a backup file on their way to disk: a temporary file beside the destination,
// encrypted chunk by chunk when a password is given, renamed over the destination only once
// it is complete. An existing backup at the destination therefore stays whole until then.
// The caller's thread only fills blocks; one worker thread of the sink encrypts and writes
// them, so that work overlaps the reading and compressing. The sink's methods are for one
// thread; the queue between it and its worker is guarded by `lock_`.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ZeltCore/platform/BackupImageHeader.hpp"
#include "ZeltCore/platform/LockedTemporary.hpp"

namespace zelt {

class BackupFileSink final {
public:
    // Throws BackupImageError (io, noSpace) when the temporary file cannot be created.
    BackupFileSink(const std::filesystem::path& destination, const std::optional<std::string>& password);
    // Removes the temporary file unless committed.
    ~BackupFileSink();
    BackupFileSink(const BackupFileSink&) = delete;
    BackupFileSink& operator=(const BackupFileSink&) = delete;

    void write(std::string_view bytes);
    // Seals the last chunk, writes the header, flushes the file to disk and renames it over
    // the destination.
    void commit(std::uint64_t contentBytes);

private:
    struct Block {
        std::string bytes;
        bool last = false;
    };

    void writeOut(std::string_view bytes);
    // Queues the filled block for the worker, waiting while it is far behind; rethrows the
    // worker's failure.
    void hand(bool last);
    void work();
    void stopWorker();

    std::filesystem::path destination_;
    std::unique_ptr<LockedTemporary> partial_;  // the file being written, locked while it is
    int fd_ = -1;
    bool committed_ = false;
    BackupImageHeader header_;
    std::unique_ptr<BackupCipher> cipher_;  // the worker's until it has stopped
    std::size_t blockSize_ = 0;
    std::string plain_;  // the block being filled
    std::uint32_t counter_ = 0;

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Block> queue_;
    std::vector<std::string> spare_;  // emptied blocks, reused
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace zelt
