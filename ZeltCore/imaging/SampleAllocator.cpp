#include "ZeltCore/imaging/SampleAllocator.hpp"

#include <cstdlib>

#include <sys/mman.h>

namespace zelt::sampleMemory {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* memory = nullptr;
    if (bytes >= hugePage) {
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        memory = std::aligned_alloc(hugePage, rounded);
        // Advice only: without transparent huge pages the block is used as it is.
        if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory) throw std::bad_alloc();
    return memory;
}

void release(void* memory) noexcept { std::free(memory); }

}  // namespace zelt::sampleMemory
