#include "ZeltCore/backup/BackupLanding.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/RegularFile.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void copyFailure(const fs::path& source, const fs::path& target, int error) {
    throw fs::filesystem_error("cannot copy", source, target, std::error_code(error, std::generic_category()));
}

struct Descriptor {
    int fd;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

namespace {

// The file to copy: a link or a named pipe is refused, never followed or waited on.
RegularFile openToCopy(const fs::path& source, const fs::path& target) {
    try {
        return RegularFile::open(source, RegularFile::Links::refuse);
    } catch (const fs::filesystem_error& failure) {
        copyFailure(source, target, failure.code().value());
    }
}

// Copies the bytes of `source` through `out`, which it closes; sets the source's permissions.
// Every failure names its own cause: a full disk must not read as a failing drive.
void copyThrough(const fs::path& source, Descriptor out, const fs::path& target) {
    const RegularFile in = openToCopy(source, target);
    const struct stat& info = in.status();
    std::string buffer(1u << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(in.descriptor(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) copyFailure(source, target, errno);
        if (got == 0) break;
        for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
            const ssize_t written = ::write(out.fd, buffer.data() + done, static_cast<std::size_t>(got) - done);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) copyFailure(source, target, errno);
            done += static_cast<std::size_t>(written);
        }
    }
    if (::fchmod(out.fd, info.st_mode & 0777) != 0) copyFailure(source, target, errno);
    // Some file systems tell of a full disk only when the file is closed.
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (closed != 0) copyFailure(source, target, errno);
}

}  // namespace

void Landing::copyFile(const fs::path& source, const fs::path& target) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) copyFailure(source, target, errno);
    try {
        copyThrough(source, Descriptor{out}, target);
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
}

int Landing::place(const fs::path& source, const fs::path& destination) {
    if (!folder_) folder_ = std::make_unique<LockedTemporary>(base_, restorePrefix, LockedTemporary::Kind::folder);
    const fs::path landed = folder_->path() / numbers::integer(static_cast<std::int64_t>(next_++));
    copyFile(source, landed);
    const int result = renameNoReplace(landed, destination);
    if (result != EXDEV) {
        if (result != 0) ::unlink(landed.c_str());
        return result;
    }
    ::unlink(landed.c_str());
    // A folder of the target that is another drive's mount point: a locked file beside the
    // destination, removed unless it becomes the destination.
    LockedTemporary beside(destination.parent_path(), restorePrefix, LockedTemporary::Kind::file);
    const int out = ::fcntl(beside.fd(), F_DUPFD_CLOEXEC, 0);
    if (out < 0) copyFailure(source, beside.path(), errno);
    copyThrough(source, Descriptor{out}, beside.path());
    const int moved = renameNoReplace(beside.path(), destination);
    if (moved == 0) beside.disown();
    return moved;
}

}  // namespace zelt::Backup
