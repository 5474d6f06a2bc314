/*
 * Lends out libraries through `lease`, which takes an idle one, opens another while there is room,
 * or sleeps on `returned_` until either is possible. The Lease owns what it was lent, and its
 * destructor passes it to `giveBack`, which wakes one sleeper. `lock_` guards `idle_` and
 * `opened_`, and is released while a library is being opened.
 */
#include "ZeltCore/library/ReaderPool.hpp"

#include <algorithm>
#include <utility>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt {

// Interrupts the leased connection when the borrower's Stop is requested. Its destructor waits
// for a callback running on another thread, so no interrupt lands after the lease has ended.
struct ReaderPool::Lease::Interrupter {
    // A stop_callback can be neither moved nor copied; the Lease holds it through a pointer so
    // that the Lease itself can move.
    std::stop_callback<std::function<void()>> callback;
};

std::unique_ptr<Library> ReaderPool::openReader(const LibraryPaths& paths) {
    auto reader = std::make_unique<Library>(paths, true);
    try {
        reader->db().execute("PRAGMA query_only = ON;");
    } catch (const std::exception&) {
        // Opened read-only, it cannot write either way.
    }
    return reader;
}

std::shared_ptr<ReaderPool> ReaderPool::over(const LibraryPaths& paths, std::size_t capacity,
                                             std::weak_ptr<Library> fallback) {
    // The paths are captured by copy because the opener runs later, when the caller's reference
    // may be gone.
    return over([paths] { return openReader(paths); }, capacity, std::move(fallback));
}

std::shared_ptr<ReaderPool> ReaderPool::over(Opener open, std::size_t capacity, std::weak_ptr<Library> fallback) {
    return std::shared_ptr<ReaderPool>(new ReaderPool(std::move(open), capacity, std::move(fallback)));
}

// A capacity of 0 becomes 1; otherwise `lease` could never open a library and would wait until
// stopped.
ReaderPool::ReaderPool(Opener open, std::size_t capacity, std::weak_ptr<Library> fallback)
    : open_(std::move(open)), capacity_(std::max<std::size_t>(capacity, 1)), fallback_(std::move(fallback)) {}

ReaderPool::~ReaderPool() = default;

std::size_t ReaderPool::opened() const {
    std::lock_guard guard(lock_);
    return opened_;
}

ReaderPool::Lease ReaderPool::lease(std::stop_token stop) {
    std::unique_lock guard(lock_);
    for (;;) {
        // Checked on each pass, so a requested stop wins even over an idle library.
        throwIfCancelled(stop);
        if (!idle_.empty()) {
            std::unique_ptr<Library> library = std::move(idle_.back());
            idle_.pop_back();
            guard.unlock();
            return Lease(shared_from_this(), std::move(library), nullptr, stop);
        }
        if (opened_ < capacity_) {
            // The slot is claimed before unlocking: with capacity 3 and 2 opened, a second caller
            // arriving during this open sees 3 and waits.
            ++opened_;
            guard.unlock();  // opening takes a while; others may give back or lease meanwhile
            std::unique_ptr<Library> library;
            try {
                library = open_();
            } catch (...) {
                guard.lock();
                // A failed open frees its slot and wakes a waiter, which may now try an open
                // itself. A lease on the fallback therefore takes up no capacity.
                --opened_;
                returned_.notify_one();
                guard.unlock();
                std::shared_ptr<Library> fallback = fallback_.lock();
                if (!fallback) throw;
                return Lease(shared_from_this(), nullptr, std::move(fallback), stop);
            }
            return Lease(shared_from_this(), std::move(library), nullptr, stop);
        }
        // A stop also ends this wait, with the condition possibly still false; the next pass then
        // throws Cancelled.
        returned_.wait(guard, stop, [this] { return !idle_.empty() || opened_ < capacity_; });
    }
}

void ReaderPool::giveBack(std::unique_ptr<Library> library) {
    std::lock_guard guard(lock_);
    idle_.push_back(std::move(library));
    returned_.notify_one();
}

ReaderPool::Lease::Lease(std::shared_ptr<ReaderPool> pool, std::unique_ptr<Library> owned,
                         std::shared_ptr<Library> shared, std::stop_token stop)
    : pool_(std::move(pool)),
      owned_(std::move(owned)),
      shared_(std::move(shared)),
      library_(owned_ ? owned_.get() : shared_.get()) {
    // The fallback is shared with other readers: a Stop must not end their statements.
    if (owned_) {
        Database* db = &owned_->db();
        // If `stop` was already requested, the callback runs right here, during construction.
        interrupter_.reset(new Interrupter{std::stop_callback<std::function<void()>>(stop, [db] { db->interrupt(); })});
    }
}

// A moved-from lease has null `pool_` and `owned_`, so its destructor gives nothing back.
ReaderPool::Lease::Lease(Lease&&) noexcept = default;

ReaderPool::Lease::~Lease() {
    // The callback has to go before the interrupt is cleared: a late one could otherwise cut off
    // the next borrower's statements.
    interrupter_.reset();
    if (!pool_ || !owned_) return;
    owned_->db().clearInterrupt();
    pool_->giveBack(std::move(owned_));
}

Database& ReaderPool::Lease::db() const { return library_->db(); }

}  // namespace zelt
