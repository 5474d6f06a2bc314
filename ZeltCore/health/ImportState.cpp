/*
 * Keeps one copy of each distinct text, so rows can share views of it.
 */
#include "ZeltCore/health/ImportState.hpp"

namespace zelt::health {

std::string_view ImportState::intern(std::string_view text) {
    auto found = pool.find(text);
    if (found == pool.end()) found = pool.emplace(text).first;
    return *found;
}

}  // namespace zelt::health
