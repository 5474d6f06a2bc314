#include "ZeltCore/library/RecordLocks.hpp"

namespace zelt {

void RecordLocks::beginProcessing(std::string_view id) {
    std::lock_guard guard(markLock_);
    processing_.insert(std::string(id));
}

void RecordLocks::endProcessing(std::string_view id) {
    std::lock_guard guard(markLock_);
    const auto found = processing_.find(id);
    if (found != processing_.end()) processing_.erase(found);
}

bool RecordLocks::isProcessing(std::string_view id) const {
    std::lock_guard guard(markLock_);
    return processing_.find(id) != processing_.end();
}

}  // namespace zelt
