#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zelt {
class ZipArchive;
}

namespace zelt::health {

// One entry of a zip, decompressed on a thread of its own while the caller reads what came
// before, so that inflating the export overlaps reading its lines.
//
// Threads: the stream's thread alone uses the archive from the constructor until the
// destructor or `next` returning nothing has ended it; the caller must not use the archive
// meanwhile. The pieces waiting, their spare buffers, the end, the stop and the thread's
// failure are shared under `lock_`.
class ExportStream final {
public:
    // Starts the thread on `entry` of `archive`, which must outlive the stream.
    ExportStream(const ZipArchive& archive, std::string entry);
    // Stops the thread and waits for it.
    ~ExportStream();
    ExportStream(const ExportStream&) = delete;
    ExportStream& operator=(const ExportStream&) = delete;

    // The next piece of the entry, in order, valid until the next call; nothing at its end
    // (the thread has then ended). Throws what the archive threw (ZipError).
    std::optional<std::string_view> next();

    static constexpr std::size_t maxQueued = 32;  // pieces of at most 64 KiB

private:
    void work(const ZipArchive& archive, const std::string& entry);

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> queued_;
    std::vector<std::string> spare_;
    std::string current_;  // the caller's piece
    bool ended_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace zelt::health
