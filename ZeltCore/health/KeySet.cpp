/*
 * Linear probing over a table whose size is a power of two, so a mask wraps the search. Since 0
 * marks a free slot, the key 0 lives in a flag.
 */
#include "ZeltCore/health/KeySet.hpp"

namespace zelt::health {

std::size_t KeySet::home(std::uint64_t value) const {
    return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ULL) >> shift_);
}

bool KeySet::insert(std::int64_t key) {
    const auto value = static_cast<std::uint64_t>(key);
    if (value == 0) {
        const bool added = !hasZero_;
        hasZero_ = true;
        return added;
    }
    // Of 1024 slots 768 fill; the 769th key doubles the table. An empty table grows here too,
    // before `home` could shift by 64.
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();  // at most three quarters full
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = home(value);; at = (at + 1) & mask) {
        if (slots_[at] == value) return false;
        if (slots_[at] == 0) {
            slots_[at] = value;
            ++size_;
            return true;
        }
    }
}

void KeySet::grow() {
    std::vector<std::uint64_t> old(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    old.swap(slots_);
    shift_ = 64;
    // 1024 slots give a shift of 54, leaving ten bits: 0 to 1023.
    for (std::size_t size = slots_.size(); size > 1; size /= 2) --shift_;
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t value : old) {
        if (value == 0) continue;
        std::size_t at = home(value);
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = value;
    }
}

}  // namespace zelt::health
