#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zelt {

// A regular file mapped read-only into memory, so that large files are parsed in place and
// only the pages actually looked at are read from disk. Move-only; the mapping lives as long
// as the value. Not shared between threads: each caller maps the file itself.
//
// A file truncated by another program while it is mapped makes access beyond its new end
// fault; the files read this way (disc copies in the Medical folder) are not written to.
class MappedFile final {
public:
    // Nothing when the file cannot be opened, is not a regular file or cannot be mapped.
    // An empty file gives an empty mapping. Opened as RegularFile opens: a named pipe is
    // refused, never waited on.
    static std::optional<MappedFile> open(const std::filesystem::path& file) noexcept;

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    std::size_t size() const { return size_; }

private:
    MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}

    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zelt
