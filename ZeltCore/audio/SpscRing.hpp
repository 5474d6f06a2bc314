#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace zelt {

// A fixed-capacity queue of samples between exactly one producer and one consumer, without
// locks: the audio callback hands captured samples to the sender thread through one, and the
// playback samples it plays come through another. Neither side ever waits or allocates.
//
// Threads: the producer calls `write`, `writable` and `written`; the consumer calls `read`,
// `readable`, `skipTo` and `readPosition`. Each side may be a different thread over time only
// when something else orders the hand-over (a mutex, a join). Positions count every sample
// ever written or read and never wrap in practice (64 bits).
template <class T>
class SpscRing final {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // The capacity is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity)
        : buffer_(std::bit_ceil(std::max<std::size_t>(capacity, 2))), mask_(buffer_.size() - 1) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return buffer_.size(); }

    // Producer: copies as many of `count` items as fit; gives how many that was.
    std::size_t write(const T* data, std::size_t count) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t room = buffer_.size() - static_cast<std::size_t>(head - tail);
        const std::size_t n = std::min(count, room);
        const std::size_t start = static_cast<std::size_t>(head) & mask_;
        const std::size_t first = std::min(n, buffer_.size() - start);
        std::copy_n(data, first, buffer_.data() + start);
        std::copy_n(data + first, n - first, buffer_.data());
        head_.store(head + n, std::memory_order_release);
        return n;
    }
    std::size_t writable() const {
        return buffer_.size() -
               static_cast<std::size_t>(head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire));
    }
    // Everything written so far.
    std::uint64_t written() const { return head_.load(std::memory_order_relaxed); }

    // Consumer: copies up to `count` items out; gives how many that was.
    std::size_t read(T* out, std::size_t count) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, static_cast<std::size_t>(head - tail));
        const std::size_t start = static_cast<std::size_t>(tail) & mask_;
        const std::size_t first = std::min(n, buffer_.size() - start);
        std::copy_n(buffer_.data() + start, first, out);
        std::copy_n(buffer_.data(), n - first, out + first);
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }
    std::size_t readable() const {
        return static_cast<std::size_t>(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed));
    }
    // Consumer: drops what was written before `position` and is still unread; never goes past
    // what has been written. Gives how many items were dropped.
    std::size_t skipTo(std::uint64_t position) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        const std::uint64_t target = std::min(position, head);
        if (target <= tail) return 0;
        tail_.store(target, std::memory_order_release);
        return static_cast<std::size_t>(target - tail);
    }
    // Everything read or skipped so far.
    std::uint64_t readPosition() const { return tail_.load(std::memory_order_relaxed); }

private:
    std::vector<T> buffer_;
    const std::size_t mask_;
    // Apart, so that the two sides do not share a cache line.
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace zelt
