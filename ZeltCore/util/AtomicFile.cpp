/*
 * Puts whole files on disk, mostly through a temporary in the target's own folder: writeTemporary
 * creates and fills it, then a rename gives it the target's name. writeFileAtomically lets that
 * rename replace an old file, writeNewFile refuses to, and writeFileInPlace does without a
 * temporary. With flushing on, the order is contents, rename, folder, so that the new name does
 * not reach the disk ahead of its contents. Failed writes leave as FileWriteError with the
 * system's error text, and removeStaleTemporaries finds leftovers by the name pattern that
 * createTemporary gives them.
 */
#include "ZeltCore/util/AtomicFile.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstring>
#include <random>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/util/RegularFile.hpp"

namespace zelt {
namespace {

// Takes the error number as an argument because errno may change in any call between the failure
// and the message.
std::string describe(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Creates a new file of a random name `prefix` + target name + ".XXXXXX" in `folder`,
// exclusively, with `mode` (which the process's umask reduces as for any file it creates).
// Sets `name`.
int createTemporary(const std::filesystem::path& folder, const std::filesystem::path& target, std::string_view prefix,
                    mode_t mode, std::string& name) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator for each thread, so that concurrent writers share no state and need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the closing NUL: 62 letters make sizeof 63, so
    // the last index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, ' ');
        for (char& c : suffix) c = letters[pick(random)];
        name = (folder / (std::string(prefix) + target.filename().string() + "." + suffix)).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name already taken is worth another try; any other error, such as a missing
        // folder, would come back each time.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Callers read errno after a -1, so it is set explicitly for the case that all hundred names
    // were taken.
    errno = EEXIST;
    return -1;
}

// Must equal the length of the suffix made in createTemporary, or leftovers are no longer
// recognised.
constexpr std::size_t suffixLength = 6;

bool isSuffixCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "." or temporaryPrefix + a target name + "." + the random suffix of createTemporary.
bool isTemporaryName(std::string_view name, std::string_view targetName) {
    // The shortest name is a dot, one letter of a target, a dot and the suffix: 9 characters. The
    // check also keeps the subtractions below from wrapping around.
    if (name.size() < suffixLength + 3 || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - suffixLength);
    if (name[name.size() - suffixLength - 1] != '.') return false;
    for (const char c : suffix) {
        if (!isSuffixCharacter(c)) return false;
    }
    // Drops the leading dot, and the second dot with the suffix: ".record.json.Ab12Cd" has 19
    // characters, so 11 remain, "record.json".
    const std::string_view target = name.substr(1, name.size() - suffixLength - 2);
    if (targetName.empty()) return !target.empty();
    const std::string_view own = temporaryPrefix.substr(1);  // after the dot
    // Accepts both prefixes in use: "record.json" from writeFileAtomically and "zelt-record.json"
    // from writeNewFile.
    return target == targetName || (target.starts_with(own) && target.substr(own.size()) == targetName);
}

// Writes all of `bytes` to `fd`: 0, or the error number of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // write may take fewer bytes than offered, so the next round starts after those it took.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// After a rename the new name lives in the folder: flushing the folder keeps it there through
// a power loss. A file system that cannot flush a folder has nothing to flush.
void flushFolder(const std::filesystem::path& target) {
    // A bare file name has an empty parent path, which open would refuse; "." names the same
    // folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace {

// Writes the bytes to a new temporary file, named `prefix` + the target's name + a random
// suffix, in the target's folder and returns its path; `written`, when given, is what was written.
std::string writeTemporary(const std::filesystem::path& target, std::string_view bytes, AtomicWriteOptions options,
                           std::string_view prefix = ".", WrittenFile* written = nullptr) {
    // The temporary must share the target's folder, since a rename cannot cross file systems.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // A private file is owner-only from the moment it exists. The umask is never read by
    // setting it, which would briefly loosen it for every thread of the process.
    std::string temporary;
    const int fd = createTemporary(folder, target, prefix, options.privateFile ? 0600 : 0666, temporary);
    if (fd < 0) throw FileWriteError(describe("Could not create a temporary file for", target, errno));

    // Gets the error by value, so the close and unlink here cannot change what is reported. It
    // always throws, so the code after a call to it runs only on success.
    auto fail = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw FileWriteError(describe(what, target, error));
    };

    if (const int error = writeAll(fd, bytes); error != 0) fail("Could not write", error);
    if (options.flush && ::fsync(fd) != 0) fail("Could not flush", errno);
    if (written) {
        struct stat status {};
        // Taken after the last write and from the open descriptor, so time and size belong to this
        // file even if another one takes its name.
        if (::fstat(fd, &status) != 0) fail("Could not look at", errno);
        written->modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        written->byteSize = status.st_size;
    }
    // Does not go through `fail`, which would close the descriptor a second time; by then its
    // number could belong to a file another thread has opened.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileWriteError(describe("Could not close", target, error));
    }
    return temporary;
}

}  // namespace

WrittenFile writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                AtomicWriteOptions options) {
    WrittenFile written;
    const std::string temporary = writeTemporary(target, bytes, options, ".", &written);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileWriteError(describe("Could not replace", target, error));
    }
    // Follows the rename, because it is the folder's new entry that has to reach the disk.
    if (options.flush) flushFolder(target);
    return written;
}

void writeFileInPlace(const std::filesystem::path& target, std::string_view bytes) {
    // O_TRUNC empties an existing file at once, so from here on the old contents are gone even if
    // a later step fails. An existing file keeps its mode.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        throw FileWriteError(describe("Could not create", target, error), error);
    }
    auto fail = [&](const std::string& what, int error) {
        ::close(fd);
        // Passes the error number along as well as the text, so that callers can tell causes apart
        // through error().
        throw FileWriteError(describe(what, target, error), error);
    };
    if (const int error = writeAll(fd, bytes); error != 0) fail("Could not write", error);
    if (::fsync(fd) != 0) fail("Could not flush", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        throw FileWriteError(describe("Could not close", target, error), error);
    }
    flushFolder(target);
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    // Only these three errors can mean that the no-replace flag is unsupported; the others, EEXIST
    // among them, are real answers and go back to the caller.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    // A file system without the no-replace rename: a hard link fails when the name exists.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int error = renameNoReplace(from, to);
    if (error == 0) return true;
    // An existing target is an expected outcome and not a failure, hence false and no exception.
    if (error == EEXIST) return false;
    throw FileWriteError(describe("Could not move " + from.string() + " to", to, error));
}

bool writeNewFile(const std::filesystem::path& target, std::string_view bytes) {
    // Options are left at flush = true, so the contents are on disk before the file gets its final
    // name.
    const std::string temporary = writeTemporary(target, bytes, {.privateFile = true}, temporaryPrefix);
    bool moved = false;
    // The temporary is removed on both ways out without a move: here on an error, and below when
    // the name was taken.
    try {
        moved = moveWithoutReplacing(temporary, target);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!moved) {
        ::unlink(temporary.c_str());
        return false;
    }
    flushFolder(target);
    return true;
}

void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view targetName,
                            std::chrono::seconds minimumAge) {
    // The unique_ptr closes the folder on each way out, including the early return; it does not
    // call closedir for a null handle.
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(folder.c_str()), ::closedir);
    if (!handle) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    while (const dirent* entry = ::readdir(handle.get())) {
        if (!isTemporaryName(entry->d_name, targetName)) continue;
        struct stat status {};
        // Looks at a link itself and not at what it points to, so links fail the regular-file test
        // below and stay. An entry that vanished meanwhile is skipped.
        if (::fstatat(::dirfd(handle.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A modification time in the future gives a negative age, which counts as too young.
        if (!S_ISREG(status.st_mode) || now - std::chrono::seconds(status.st_mtim.tv_sec) < minimumAge) continue;
        ::unlinkat(::dirfd(handle.get()), entry->d_name, 0);
    }
}

void flushFileSystem(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileWriteError(describe("Could not open", path, errno));
    const int result = ::syncfs(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0) throw FileWriteError(describe("Could not flush the file system of", path, error));
}

void createPrivateFolder(const std::filesystem::path& folder) {
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
    // The mode is given to mkdir itself, so the folder is at no moment open to others, as it would
    // be with a later chmod.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
    throw std::filesystem::filesystem_error("Could not create the folder", folder,
                                            std::error_code(errno, std::generic_category()));
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    const std::optional<RegularFile> file = RegularFile::tryOpen(path);
    if (!file) return std::nullopt;
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file->descriptor(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An error midway discards what was read, so a caller does not mistake a part for the
            // whole file.
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace zelt
