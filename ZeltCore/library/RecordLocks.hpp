#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zelt {

// Keeps the writers of one Medical folder's record files from overwriting each other, one
// document at a time. Every read-modify-write of a document's "record.json" (the user's edits,
// the processing run's saves, the scan's updates) holds that document's lock; writers of other
// documents never wait for it. A processing run also marks its document for its whole length,
// and the folder scan and the page-count refresh leave a marked record alone (the next scan
// catches up).
//
// Threads: shared by every thread and by every Library opened on the same folder in this
// process (forFolder); all members lock internally. A document's lock is re-entrant on the
// thread that holds it. Lock order: a document's lock before the database connection's, never
// the other way round (a thread inside a database transaction only ever calls tryLock), and
// never two documents' locks at once.
class RecordLocks final {
public:
    // One held document lock; released when it goes out of scope. Empty when tryLock found the
    // document busy.
    class Hold final {
    public:
        Hold() = default;
        Hold(Hold&&) = default;
        // Assigning over a held lock would let go of the mutex before the lock on it.
        Hold& operator=(Hold&&) = delete;
        explicit operator bool() const { return lock_.owns_lock(); }

    private:
        friend class RecordLocks;
        // Declared first, destroyed last: the mutex outlives the lock on it.
        std::shared_ptr<std::recursive_mutex> mutex_;
        std::unique_lock<std::recursive_mutex> lock_;
    };

    // The locks of the records folder `recordsDir`, shared by every caller that names the same
    // folder while any of them still holds them.
    static std::shared_ptr<RecordLocks> forFolder(const std::filesystem::path& recordsDir);

    // Waits for the document's lock.
    [[nodiscard]] Hold lock(std::string_view id);
    // The document's lock when it is free (or already held by this thread); otherwise empty.
    [[nodiscard]] Hold tryLock(std::string_view id);

    void beginProcessing(std::string_view id);
    void endProcessing(std::string_view id);
    bool isProcessing(std::string_view id) const;

private:
    std::shared_ptr<std::recursive_mutex> mutexOf(std::string_view id);

    std::mutex mapLock_;
    // Weak: a document's mutex lives while someone holds or waits for it.
    std::map<std::string, std::weak_ptr<std::recursive_mutex>, std::less<>> documents_;
    std::size_t sweepAt_ = 64;
    mutable std::mutex markLock_;
    std::multiset<std::string, std::less<>> processing_;
};

}  // namespace zelt
