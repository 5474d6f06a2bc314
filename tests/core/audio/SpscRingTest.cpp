#include "ZeltCore/audio/SpscRing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace zelt {
namespace {

TEST(SpscRing, WrapsAroundAndStopsAtCapacity) {
    SpscRing<int> ring(5);  // rounded up to 8
    ASSERT_EQ(ring.capacity(), 8u);
    std::vector<int> data(20);
    std::iota(data.begin(), data.end(), 0);

    EXPECT_EQ(ring.write(data.data(), 6), 6u);
    std::vector<int> out(8, -1);
    EXPECT_EQ(ring.read(out.data(), 4), 4u);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 4), (std::vector<int>{0, 1, 2, 3}));

    // 2 unread and room for 6: the write crosses the end of the storage and is cut at capacity.
    EXPECT_EQ(ring.write(data.data() + 6, 10), 6u);
    EXPECT_EQ(ring.readable(), 8u);
    EXPECT_EQ(ring.writable(), 0u);
    EXPECT_EQ(ring.read(out.data(), 8), 8u);
    EXPECT_EQ(out, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ring.read(out.data(), 8), 0u);
    EXPECT_EQ(ring.written(), 12u);
    EXPECT_EQ(ring.readPosition(), 12u);
}

TEST(SpscRing, SkipToDropsOnlyWhatWasWrittenBeforeThePosition) {
    SpscRing<int> ring(8);
    const std::vector<int> data{1, 2, 3, 4, 5};
    ring.write(data.data(), 5);
    EXPECT_EQ(ring.skipTo(3), 3u);
    EXPECT_EQ(ring.skipTo(2), 0u);    // behind the reader: nothing
    EXPECT_EQ(ring.skipTo(100), 2u);  // never past what was written
    EXPECT_EQ(ring.readPosition(), 5u);
    ring.write(data.data(), 2);
    int out[2]{};
    EXPECT_EQ(ring.read(out, 2), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
}

// The audio thread and the sender thread: every sample arrives once, in order, whatever the
// sizes of the pieces on either side and however often the ring runs full or empty.
TEST(SpscRingConcurrency, OneProducerAndOneConsumerKeepTheSequence) {
    SpscRing<std::uint32_t> ring(64);
    constexpr std::uint32_t total = 200'000;
    std::thread producer([&] {
        std::vector<std::uint32_t> piece(37);
        std::uint32_t next = 0;
        std::size_t size = 1;
        while (next < total) {
            size = size % 37 + 1;
            const std::size_t n = std::min<std::size_t>(size, total - next);
            for (std::size_t i = 0; i < n; ++i) piece[i] = next + static_cast<std::uint32_t>(i);
            std::size_t done = 0;
            while (done < n) {
                done += ring.write(piece.data() + done, n - done);
                if (done < n) std::this_thread::yield();
            }
            next += static_cast<std::uint32_t>(n);
        }
    });
    std::vector<std::uint32_t> piece(41);
    std::uint32_t expected = 0;
    bool inOrder = true;
    std::size_t size = 1;
    while (expected < total) {
        size = size % 41 + 1;
        const std::size_t n = ring.read(piece.data(), size);
        for (std::size_t i = 0; i < n; ++i) inOrder = inOrder && piece[i] == expected++;
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.readable(), 0u);
}

// A flush: the consumer skips to a position the producer published while it keeps writing;
// what follows the position is never lost.
TEST(SpscRingConcurrency, SkippingWhileTheProducerWritesKeepsLaterSamples) {
    SpscRing<std::uint32_t> ring(256);
    constexpr std::uint32_t total = 100'000;
    std::atomic<std::uint64_t> mark{0};
    std::thread producer([&] {
        for (std::uint32_t next = 0; next < total;) {
            if (ring.write(&next, 1) == 1) {
                ++next;
                if (next % 1000 == 0) mark.store(ring.written(), std::memory_order_release);
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::uint32_t last = 0;
    bool increasing = true;
    bool first = true;
    std::uint64_t applied = 0;
    while (ring.readPosition() < total) {
        const std::uint64_t wanted = mark.load(std::memory_order_acquire);
        if (wanted > applied) {
            ring.skipTo(wanted);
            applied = wanted;
        }
        std::uint32_t value = 0;
        if (ring.read(&value, 1) == 1) {
            // After a skip to `applied`, nothing older than the mark may come out.
            increasing = increasing && (first || value > last) && value >= applied;
            last = value;
            first = false;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(increasing);
}

}  // namespace
}  // namespace zelt
