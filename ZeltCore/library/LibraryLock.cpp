#include "ZeltCore/library/LibraryLock.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ZeltCore/store/LibraryPaths.hpp"

namespace zelt {

std::optional<LibraryLock> LibraryLock::open(const LibraryPaths& paths) {
    std::error_code ignored;
    std::filesystem::create_directories(paths.dataDir(), ignored);
    const std::filesystem::path file = paths.dataDir() / std::string(fileName);
    // Readable by all: a run of another account (a backup run by the system) still sees the hold.
    constexpr int common = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | common, 0644);
    if (fd >= 0) return LibraryLock(fd, true);
    // A read-only drive: a lock file that is there still tells who holds the library.
    fd = ::open(file.c_str(), O_RDONLY | common);
    if (fd >= 0) return LibraryLock(fd, false);
    return std::nullopt;
}

LibraryLock::LibraryLock(LibraryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_), alone_(std::exchange(other.alone_, false)) {}

LibraryLock& LibraryLock::operator=(LibraryLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        writable_ = other.writable_;
        alone_ = std::exchange(other.alone_, false);
    }
    return *this;
}

LibraryLock::~LibraryLock() {
    // The hold goes with the last descriptor of this open file.
    if (fd_ >= 0) ::close(fd_);
}

bool LibraryLock::tryAlone() {
    int result = -1;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    alone_ = result == 0;
    return alone_;
}

void LibraryLock::share() {
    // From alone to shared the hold is let go for a moment (flock converts so): a run that finds
    // the library alone just then writes beside this holder, which by now only reads.
    int result = -1;
    do {
        result = ::flock(fd_, LOCK_SH);
    } while (result != 0 && errno == EINTR);
    alone_ = false;
}

}  // namespace zelt
