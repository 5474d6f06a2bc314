#include "ZeltCore/library/LibraryLock.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"

namespace zelt {
namespace {

// Sets this open file's lock on the whole file (`type`: F_WRLCK, F_RDLCK or F_UNLCK) without
// waiting; false with errno set where it cannot be had now or at all. A request that fails
// leaves the hold as it was; one from alone to shared never fails for another holder.
bool setWholeFileLock(int fd, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;  // from the start, to the end however long
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

}  // namespace

std::optional<LibraryLock> LibraryLock::open(const LibraryPaths& paths) {
    const std::filesystem::path folder = paths.dataDir();
    // Asked of the folder, by this process's own ids: the lock file may belong to another
    // account and so not open for writing, while the library may still be written.
    const bool writable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
    const std::filesystem::path file = folder / std::string(fileName);
    constexpr int common = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = writable ? ::open(file.c_str(), O_RDWR | O_CREAT | common, 0644) : -1;
    // A read-only drive, another account's file: one that is there still tells who holds the
    // library, though this process can only share it.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | common);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return LibraryLock(fd, writable);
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
    alone_ = setWholeFileLock(fd_, F_WRLCK);
    return alone_;
}

void LibraryLock::share(std::stop_token stop, const std::function<void()>& waiting) {
    bool told = false;
    // Nothing tells when another holder lets go but the lock itself, which cannot be waited
    // for and stopped at once: it is tried again after a short while.
    while (!setWholeFileLock(fd_, F_RDLCK)) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            // No locks here: nothing is held, and nothing that was may stay behind alone.
            setWholeFileLock(fd_, F_UNLCK);
            break;
        }
        if (!told) {
            log::write("Waiting while another Zelt brings the library up to date");
            told = true;
            if (waiting) waiting();
        }
        sleepUnlessStopped(retryInterval, stop);
    }
    alone_ = false;
}

}  // namespace zelt
