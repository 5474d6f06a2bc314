/*
 * Tries a one-byte read of the process's own memory file first and makes the link only when that
 * read fails with EIO, so true means both steps worked.
 */
#include "tests/support/FailingDiskFile.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace zelt::test {

bool failingDiskFile(const std::filesystem::path& path) {
    const char* memory = "/proc/self/mem";
    const int fd = ::open(memory, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char byte = 0;
    const bool fails = ::read(fd, &byte, 1) < 0 && errno == EIO;
    ::close(fd);
    if (!fails) return false;
    std::error_code error;
    std::filesystem::create_symlink(memory, path, error);
    return !error;
}

}  // namespace zelt::test
