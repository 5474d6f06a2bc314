#include "ZeltCore/health/KeySet.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zelt::health {
namespace {

// Keys alike in their low bits, 0, negative keys and enough of them to grow the table many
// times: each is new once, and the set agrees with a plain one throughout.
TEST(HealthKeySet, AddsEachKeyOnce) {
    KeySet keys;
    std::unordered_set<std::int64_t> plain;
    std::uint64_t random = 12345;
    for (int i = 0; i < 200'000; ++i) {
        random = random * 6364136223846793005ULL + 1442695040888963407ULL;
        std::int64_t key = static_cast<std::int64_t>(random >> (i % 3 == 0 ? 40 : 0));
        if (i % 5 == 0) key = static_cast<std::int64_t>(static_cast<std::uint64_t>(i % 1000) << 32);
        if (i % 7 == 0) key = -key;
        if (i % 11 == 0) key = 0;
        ASSERT_EQ(keys.insert(key), plain.insert(key).second) << i;
    }
    EXPECT_EQ(keys.size(), plain.size());
}

}  // namespace
}  // namespace zelt::health
