/*
 * Opens a file once and answers questions about it through that one descriptor. The path is kept
 * beside the descriptor for two uses: checking whether the name still leads to the same file, and
 * naming the file in errors. Reads carry their own offset, so no call depends on where an earlier
 * one stopped.
 */
#include "ZeltCore/store/FileBytes.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace fs = std::filesystem;

FileBytes::FileBytes(RegularFile file, fs::path path)
    : file_(std::move(file)), path_(std::move(path)), size_(static_cast<std::uint64_t>(file_.size())) {}

std::optional<FileBytes> FileBytes::tryOpen(const fs::path& file) {
    std::optional<RegularFile> opened = RegularFile::tryOpen(file);
    if (!opened) return std::nullopt;
    return FileBytes(std::move(*opened), file);
}

std::uint64_t FileBytes::sizeNow() const {
    struct stat status {};
    // When fstat fails, the size taken at opening stands in, so a caller cannot tell that case
    // from an unchanged file.
    if (::fstat(file_.descriptor(), &status) != 0) return size_;
    return static_cast<std::uint64_t>(status.st_size);
}

bool FileBytes::stillAtItsName() const {
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) return false;
    // Device and inode together identify a file, so a replacement with equal content still counts
    // as another one.
    return named.st_dev == file_.status().st_dev && named.st_ino == file_.status().st_ino;
}

std::string FileBytes::at(std::uint64_t offset, std::size_t count) const {
    std::string bytes(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const ssize_t got =
            ::pread(file_.descriptor(), bytes.data() + have, count - have, static_cast<off_t>(offset + have));
        // A signal can interrupt pread before it has read anything; the same range is then asked
        // for again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fs::filesystem_error("cannot read", path_, std::error_code(errno, std::generic_category()));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

bool FileBytes::zeroFrom(std::uint64_t offset) const {
    constexpr std::size_t block = 64 * 1024;
    for (std::uint64_t at = offset;; at += block) {
        const std::string bytes = this->at(at, block);
        if (bytes.find_first_not_of('\0') != std::string::npos) return false;
        // A short block means the end was reached. With exactly 65536 zero bytes left, the first
        // block is full and the second comes back empty, which gives true; so does an offset at
        // the end.
        if (bytes.size() < block) return true;
    }
}

std::uint32_t FileBytes::numberIn(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The bytes 00 00 10 00 give 4096. The cast keeps a byte of 0x80 or more from being
    // sign-extended over the digits already gathered.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace zelt
