#pragma once

// A few read-only libraries of one Medical folder, lent to one reader at a time, so that the
// screens' reads run side by side (WAL lets readers share the file) instead of queueing on one
// connection's lock: a slow search does not hold up the next screen.
//
// Threads: shared by every thread that reads (held by std::shared_ptr; a Lease keeps the pool
// alive). `lease` and the return of a lease take the pool's own lock; the leased library is
// used by its borrower alone until the lease ends. A Stop requested while the lease is held
// interrupts the leased connection from the requesting thread (Database::interrupt), which is
// the one call a connection takes from a thread that does not hold it.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "ZeltCore/store/LibraryPaths.hpp"

namespace zelt {

class Database;
class Library;

class ReaderPool final : public std::enable_shared_from_this<ReaderPool> {
public:
    // Opens one read-only library restricted to queries; throws its open error.
    using Opener = std::function<std::unique_ptr<Library>()>;

    // Libraries of `paths`, made when first needed, at most `capacity` (at least 1) at once.
    // `fallback`, while it lives, serves a lease whose library cannot be opened; it is shared
    // with other readers, so a Stop does not interrupt it, and the lease keeps it alive.
    static std::shared_ptr<ReaderPool> over(const LibraryPaths& paths, std::size_t capacity = 3,
                                            std::weak_ptr<Library> fallback = {});
    // The same with libraries made by `open` (tests count or slow them).
    static std::shared_ptr<ReaderPool> over(Opener open, std::size_t capacity, std::weak_ptr<Library> fallback = {});

    // One read-only library of `paths` with "PRAGMA query_only = ON;" (a pragma that fails
    // leaves the connection read-only all the same). Throws the open error.
    static std::unique_ptr<Library> openReader(const LibraryPaths& paths);

    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;
    ~ReaderPool();

    // One library for one reader until the lease ends.
    class Lease final {
    public:
        Lease(Lease&&) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();

        Library& library() const { return *library_; }
        Database& db() const;

    private:
        friend class ReaderPool;
        struct Interrupter;
        Lease(std::shared_ptr<ReaderPool> pool, std::unique_ptr<Library> owned, std::shared_ptr<Library> shared,
              std::stop_token stop);

        std::shared_ptr<ReaderPool> pool_;
        std::unique_ptr<Library> owned_;   // a library of the pool
        std::shared_ptr<Library> shared_;  // or the fallback
        Library* library_ = nullptr;
        std::unique_ptr<Interrupter> interrupter_;
    };

    // An idle library, a new one while fewer than `capacity` exist, or else the first one
    // given back. Throws Cancelled when `stop` is requested before one is free; while the
    // lease is held, a Stop interrupts its statements (DatabaseError, `interrupted()`).
    // Without a fallback, throws the open error of a library that cannot be made.
    Lease lease(std::stop_token stop = {});

    std::size_t capacity() const { return capacity_; }
    // Libraries made so far (idle or leased).
    std::size_t opened() const;

private:
    ReaderPool(Opener open, std::size_t capacity, std::weak_ptr<Library> fallback);
    void giveBack(std::unique_ptr<Library> library);

    Opener open_;
    std::size_t capacity_;
    std::weak_ptr<Library> fallback_;
    mutable std::mutex lock_;
    std::condition_variable_any returned_;
    std::vector<std::unique_ptr<Library>> idle_;
    std::size_t opened_ = 0;
};

}  // namespace zelt
