#pragma once

// SHA-256 of a stream computed on a thread of its own, so hashing overlaps the caller's other
// work on the same bytes. The caller fills the buffers it acquires, in turn, and submits them;
// the thread hashes them in that order and frees them again. Every method is for the one
// thread that owns the object; the counters between it and the hashing thread are guarded by
// `lock_`.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ZeltCore/platform/Sha256.hpp"

namespace zelt {

class HashingThread final {
public:
    static constexpr std::size_t bufferSize = 1u << 20;

    HashingThread();
    ~HashingThread();
    HashingThread(const HashingThread&) = delete;
    HashingThread& operator=(const HashingThread&) = delete;

    // The next buffer (bufferSize bytes), once the thread is done with its earlier contents.
    char* acquire();
    // Hands the acquired buffer's first `length` bytes to the thread; the caller may go on
    // reading them, but must not change them.
    void submit(std::size_t length);
    // The digest of everything submitted since the last finish.
    std::string finish();

private:
    static constexpr std::size_t ring = 4;
    void work();

    std::array<std::vector<char>, ring> buffers_;
    std::array<std::size_t, ring> lengths_{};
    Sha256 hash_;  // the thread's while anything is submitted and not yet hashed
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t submitted_ = 0;
    std::uint64_t hashed_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace zelt
