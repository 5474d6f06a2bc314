/*
 * Keeps string values by key in a map behind one mutex. Each of the three operations holds the
 * lock for its whole body, and a read returns a copy, so no caller holds a reference into the map.
 */
#include "Zeltara/Shared/InMemoryUserDefaults.hpp"

namespace zeltara {

std::optional<std::string> InMemoryUserDefaults::string(std::string_view key) const {
    std::lock_guard guard(lock_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void InMemoryUserDefaults::set(std::string_view key, std::string value) {
    std::lock_guard guard(lock_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void InMemoryUserDefaults::remove(std::string_view key) {
    std::lock_guard guard(lock_);
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

}  // namespace zeltara
