/*
 * Puts complete files under names that are still free. writeNewFile fills and flushes a temporary
 * file in the target's folder, then hands it to moveWithoutReplacing, whose single system call
 * both tests for the name and claims it. A taken name is reported as false, other failures as
 * FileWriteError.
 */
#include "ZeltCore/mail/MailFiles.hpp"

#include "ZeltCore/util/AtomicFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zelt::mail {
namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// The mask can be read only by setting it, so it is set to 0 and put back at once.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // A file system without the no-replace rename: a hard link fails when the name exists.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        // From here on the failure of the link counts, so a taken name is recognised in the
        // fallback too.
        error = errno;
    }
    if (error == EEXIST) return false;
    throw FileWriteError(describe("Could not move " + from.string() + " to", to, error));
}

bool writeNewFile(const std::filesystem::path& target, std::string_view bytes) {
    // A bare file name has an empty parent path and means the current folder. Staying in the
    // target's folder lets the rename work within one file system.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temporary = (folder / ".zelt-new.XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw FileWriteError(describe("Could not create a temporary file for", target, errno));

    // `error` is passed by value, so closing and unlinking cannot change the reported errno. The
    // lambda always throws, so callers do not continue after it.
    auto fail = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw FileWriteError(describe(what, target, error));
    };
    static const mode_t mask = currentUmask();
    // mkstemp creates the file with mode 0600. With a mask of 022 this gives the usual 0644.
    if (::fchmod(fd, 0666 & ~mask) != 0) fail("Could not set the mode of", errno);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Could not write", errno);
        }
        // A write may take fewer bytes than asked for, so the loop continues with the remainder.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Flushed before the move, so the final name does not appear ahead of its contents.
    if (::fsync(fd) != 0) fail("Could not flush", errno);
    // `fail` is not used here because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileWriteError(describe("Could not close", target, error));
    }
    try {
        if (moveWithoutReplacing(temporary, target)) return true;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace zelt::mail
