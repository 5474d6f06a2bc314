/*
 * Maps a whole file read-only into memory and unmaps it when its owner goes. open returns nullopt
 * on failure, but an empty file gives a valid object with a null pointer and size 0. Null data_
 * means nothing to unmap, which is also how a move leaves its source.
 */
#include "ZeltCore/platform/MappedFile.hpp"

#include <utility>

#include <sys/mman.h>

#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& file) noexcept {
    const std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened || opened->size() < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(opened->size());
    // mmap refuses a length of zero.
    if (size == 0) return MappedFile(nullptr, 0);
    // The mapping keeps the file open once the descriptor is closed.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, opened->descriptor(), 0);
    if (data == MAP_FAILED) return std::nullopt;
    return MappedFile(data, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping must go before its address is overwritten.
        if (data_) ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

}  // namespace zelt
