/*
 * Hands out one shared lock set per records folder and, within it, one mutex per document id, each
 * made on demand and remembered through a weak pointer. A lock request finds the mutex under the
 * map's own lock and lets go of that before it waits for the document, so a long hold on one
 * document does not stall the others. Processing marks are counted apart, under a second lock, and
 * block nobody by themselves.
 */
#include "ZeltCore/library/RecordLocks.hpp"

#include <algorithm>
#include <system_error>

namespace zelt {

std::shared_ptr<RecordLocks> RecordLocks::forFolder(const std::filesystem::path& recordsDir) {
    static std::mutex registryLock;
    static std::map<std::filesystem::path, std::weak_ptr<RecordLocks>> registry;
    std::error_code error;
    // Resolving links and dots gives two spellings of one existing folder the same key, hence the
    // same locks.
    std::filesystem::path key = std::filesystem::weakly_canonical(recordsDir, error);
    if (error) key = recordsDir.lexically_normal();

    std::lock_guard guard(registryLock);
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<RecordLocks>& slot = registry[key];
    std::shared_ptr<RecordLocks> locks = slot.lock();
    if (!locks) {
        locks = std::make_shared<RecordLocks>();
        slot = locks;
    }
    return locks;
}

std::shared_ptr<std::recursive_mutex> RecordLocks::mutexOf(std::string_view id) {
    std::lock_guard guard(mapLock_);
    // Documents no longer locked are forgotten now and then, so the map stays as small as
    // the number of documents being written at once.
    if (documents_.size() >= sweepAt_) {
        std::erase_if(documents_, [](const auto& entry) { return entry.second.expired(); });
        // With 50 entries left the next sweep waits for 100, with 10 for 64, so sweeping stays
        // rare.
        sweepAt_ = std::max<std::size_t>(64, documents_.size() * 2);
    }
    auto found = documents_.find(id);
    if (found == documents_.end()) found = documents_.emplace(std::string(id), std::weak_ptr<std::recursive_mutex>()).first;
    std::shared_ptr<std::recursive_mutex> mutex = found->second.lock();
    if (!mutex) {
        mutex = std::make_shared<std::recursive_mutex>();
        found->second = mutex;
    }
    return mutex;
}

RecordLocks::Hold RecordLocks::lock(std::string_view id) {
    Hold hold;
    hold.mutex_ = mutexOf(id);
    hold.lock_ = std::unique_lock(*hold.mutex_);
    return hold;
}

RecordLocks::Hold RecordLocks::tryLock(std::string_view id) {
    Hold hold;
    hold.mutex_ = mutexOf(id);
    hold.lock_ = std::unique_lock(*hold.mutex_, std::try_to_lock);
    return hold;
}

void RecordLocks::beginProcessing(std::string_view id) {
    std::lock_guard guard(markLock_);
    processing_.insert(std::string(id));
}

void RecordLocks::endProcessing(std::string_view id) {
    std::lock_guard guard(markLock_);
    // Erasing by iterator takes away one mark; erasing by key would drop them all, and a document
    // marked twice would look idle after the first end.
    const auto found = processing_.find(id);
    if (found != processing_.end()) processing_.erase(found);
}

bool RecordLocks::isProcessing(std::string_view id) const {
    std::lock_guard guard(markLock_);
    return processing_.find(id) != processing_.end();
}

}  // namespace zelt
