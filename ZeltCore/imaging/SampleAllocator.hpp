#pragma once

// The allocator of decoded frames. A radiograph's values are tens of megabytes that are all
// written at once, so two costs dominate with the standard allocator: zero-filling every
// element before it is overwritten, and one page fault per 4 KiB page of fresh memory. This
// allocator leaves elements default-initialised (the decoder writes each one) and asks for
// transparent huge pages for large blocks. Stateless; instances are interchangeable.

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace zelt {

namespace sampleMemory {
void* allocate(std::size_t bytes);  // throws std::bad_alloc
void release(void* memory) noexcept;
}  // namespace sampleMemory

template <typename T>
struct SampleAllocator {
    using value_type = T;

    SampleAllocator() = default;
    template <typename U>
    SampleAllocator(const SampleAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(sampleMemory::allocate(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t) noexcept { sampleMemory::release(memory); }

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const SampleAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace zelt
