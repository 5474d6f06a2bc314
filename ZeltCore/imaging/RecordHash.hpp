#pragma once

// Combines the hashes of a record's fields, for records that are hashed by all of them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelt::imaging {

inline void hashInto(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
std::size_t hashOf(const T& value) {
    return std::hash<T>{}(value);
}

template <typename T>
std::size_t hashOf(const std::optional<T>& value) {
    return value ? hashOf(*value) ^ 0x5bd1e995U : 0;
}

template <typename T>
std::size_t hashOf(const std::vector<T>& values) {
    std::size_t seed = values.size();
    for (const auto& value : values) hashInto(seed, hashOf(value));
    return seed;
}

template <typename... Fields>
std::size_t hashAll(const Fields&... fields) {
    std::size_t seed = 0;
    (hashInto(seed, hashOf(fields)), ...);
    return seed;
}

}  // namespace zelt::imaging
