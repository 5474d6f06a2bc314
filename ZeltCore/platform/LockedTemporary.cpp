#include "ZeltCore/platform/LockedTemporary.hpp"

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t randomLength = 6;  // what mkstemp and mkdtemp put in place of XXXXXX

bool isOwnName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + randomLength) return false;
    for (const char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool sameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Opens `name` in `folder` for its lock; a file for writing where allowed, as some network
// file systems lock only files open for writing.
int openForLock(int folder, const char* name, bool isFolder) {
    constexpr int common = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (isFolder) return ::openat(folder, name, O_RDONLY | O_DIRECTORY | common);
    const int fd = ::openat(folder, name, O_RDWR | common);
    return fd >= 0 ? fd : ::openat(folder, name, O_RDONLY | common);
}

}  // namespace

LockedTemporary::LockedTemporary(const fs::path& parent, std::string_view prefix, Kind kind) : kind_(kind) {
    // A run of removeStale may see the new name before its lock is taken and remove it: the
    // name is checked to still lead to what is held, and made anew when it does not.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
        int fd = -1;
        if (kind == Kind::file) {
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd < 0) fail("cannot create a temporary file in", parent, errno);
        } else {
            if (!::mkdtemp(pattern.data())) fail("cannot create a temporary folder in", parent, errno);
            fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                const int error = errno;
                ::rmdir(pattern.c_str());
                fail("cannot open the temporary folder", pattern, error);
            }
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(pattern.c_str(), &named) == 0 && sameObject(held, named)) {
            path_ = pattern;
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
    fail("cannot keep a temporary name in", parent, EAGAIN);
}

LockedTemporary::~LockedTemporary() {
    if (owned_) {
        std::error_code ignored;
        if (kind_ == Kind::folder)
            fs::remove_all(path_, ignored);
        else
            ::unlink(path_.c_str());
    }
    // The lock goes with the last descriptor of this open file, after the removal.
    ::close(fd_);
}

void LockedTemporary::removeStale(const fs::path& folder, std::string_view prefix) {
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(folder.c_str()), ::closedir);
    if (!handle) return;
    const int folderFd = ::dirfd(handle.get());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle.get()))
        if (isOwnName(entry->d_name, prefix)) names.emplace_back(entry->d_name);

    for (const std::string& name : names) {
        struct stat named {};
        if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool isFolder = S_ISDIR(named.st_mode);
        if (named.st_uid != ::geteuid() || !(isFolder || S_ISREG(named.st_mode))) continue;
        const int fd = openForLock(folderFd, name.c_str(), isFolder);
        if (fd < 0) continue;
        struct stat held {};
        // Held by a running operation, or a file system that cannot tell: left alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && sameObject(held, named)) {
            std::error_code ignored;
            if (isFolder)
                fs::remove_all(folder / name, ignored);
            else
                ::unlinkat(folderFd, name.c_str(), 0);
        }
        ::close(fd);
    }
}

}  // namespace zelt
