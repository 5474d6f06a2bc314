#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "ZeltCore/library/FileHashing.hpp"

namespace zelt::hashing {

// Workers that hash one batch of files after another in the background, so that the caller
// does other work meanwhile (the scan writes the records of the files hashed before). The
// workers, each with its own read buffer, live as long as the pool.
//
// Threads: start and wait are for the thread that made the pool. While a batch runs, each of
// its jobs is touched by one worker only and the caller leaves the jobs alone until wait
// returns; the pool's own state is guarded by `lock_`.
class HashingPool final {
public:
    // Enough to keep a fast disk busy without crowding out the rest of the desktop.
    static constexpr unsigned maxWorkers = 4;

    // Up to maxWorkers threads, fewer on a machine with fewer processors.
    HashingPool();
    // Lets the files being read finish, leaves the rest of a running batch, and stops.
    ~HashingPool();
    HashingPool(const HashingPool&) = delete;
    HashingPool& operator=(const HashingPool&) = delete;

    // Begins hashing `jobs`; the batch before must have been waited for.
    void start(std::span<Job> jobs);
    // Until every job of the batch is done. A file that cannot be read leaves its reason in its
    // job; any other failure ends the batch early and is thrown here, once no worker is left in it.
    void wait();

private:
    void work();

    std::mutex lock_;
    std::condition_variable changed_;
    std::span<Job> jobs_;
    std::size_t next_ = 0;      // the first job no worker has taken
    std::size_t finished_ = 0;  // jobs done or given up
    std::exception_ptr failure_;
    bool stopping_ = false;
    // Last: joined first, while everything they use still lives.
    std::vector<std::jthread> workers_;
};

}  // namespace zelt::hashing
