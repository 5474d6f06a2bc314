#include "ZeltCore/util/AtomicFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace zelt {
namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

mode_t currentUmask() {
    // umask can only be read by setting it; this runs before any thread could race on it being changed back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, AtomicWriteOptions options) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();

    // mkstemp creates the file with mode 0600, so a private file is never readable by others.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw FileWriteError(describe("Could not create a temporary file for", target, errno));

    auto fail = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(pattern.c_str());
        throw FileWriteError(describe(what, target, error));
    };

    if (!options.privateFile) {
        static const mode_t mask = currentUmask();
        if (::fchmod(fd, 0666 & ~mask) != 0) fail("Could not set the mode of", errno);
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Could not write", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) fail("Could not flush", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        throw FileWriteError(describe("Could not close", target, error));
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        throw FileWriteError(describe("Could not replace", target, error));
    }
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;  // also a folder (EISDIR)
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace zelt
