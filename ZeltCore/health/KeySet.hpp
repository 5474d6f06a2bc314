#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt::health {

// The keys of the samples an import has met, to keep a record met twice single: an
// open-addressing table of the 64-bit keys themselves (they are fingerprints, so already well
// spread), without a node per key. Used by one thread.
class KeySet final {
public:
    // Adds `key`; false when it was there already.
    bool insert(std::int64_t key);
    std::size_t size() const { return size_ + (hasZero_ ? 1 : 0); }

private:
    void grow();
    // Fibonacci hashing: the top bits of the key times 2^64 / φ, so that keys alike in their
    // low bits still spread.
    std::size_t home(std::uint64_t value) const;

    std::vector<std::uint64_t> slots_;  // 0 marks an empty slot; the key 0 is kept aside
    std::size_t size_ = 0;              // keys in slots_
    bool hasZero_ = false;
    int shift_ = 64;  // 64 less the bits of a slot's number
};

}  // namespace zelt::health
