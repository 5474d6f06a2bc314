#include "ZeltCore/util/RegularFile.hpp"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "ZeltCore/util/NotRegularFileError.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// What `RegularFile::open` reports besides an error number.
constexpr int notRegular = -1;

// Opens `path` as RegularFile describes: 0 with `fd` and `status` set, `notRegular`, or the
// error number.
int openChecked(const fs::path& path, RegularFile::Links links, int& fd, struct stat& status) {
    const bool follow = links == RegularFile::Links::follow;
    // Looked at before it is opened: opening a device may already act on it.
    struct stat named {};
    if ((follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0) return errno;
    if (S_ISLNK(named.st_mode)) return ELOOP;
    if (!S_ISREG(named.st_mode)) return notRegular;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    int result = 0;
    if (::fstat(fd, &status) != 0) {
        result = errno;
    } else if (!S_ISREG(status.st_mode)) {
        result = notRegular;
    } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        result = errno;
    }
    if (result != 0) {
        ::close(fd);
        fd = -1;
    }
    return result;
}

}  // namespace

RegularFile RegularFile::open(const fs::path& path, Links links) {
    int fd = -1;
    struct stat status {};
    const int result = openChecked(path, links, fd, status);
    if (result == notRegular) throw NotRegularFileError(path);
    if (result != 0) throw fs::filesystem_error("cannot open", path, std::error_code(result, std::generic_category()));
    RegularFile file(fd, status);
    file.path_ = path;
    return file;
}

std::optional<RegularFile> RegularFile::tryOpen(const fs::path& path, Links links) noexcept {
    int fd = -1;
    struct stat status {};
    if (openChecked(path, links, fd, status) != 0) return std::nullopt;
    RegularFile file(fd, status);
    try {
        file.path_ = path;
    } catch (...) {
        return std::nullopt;  // no memory for the name: as if it could not be opened
    }
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_), path_(std::move(other.path_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        status_ = other.status_;
        path_ = std::move(other.path_);
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);  // a failing close changes nothing for a reader
}

int RegularFile::release() { return std::exchange(fd_, -1); }

fs::path RegularFile::reopenablePath() const {
    if (fd_ < 0 || ::access("/proc/self/fd", X_OK) != 0) return path_;
    return fs::path("/proc/self/fd") / std::to_string(fd_);
}

}  // namespace zelt
