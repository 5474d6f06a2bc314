#pragma once

// A file whose reads fail with EIO, as a failing disk's bad sector gives it, in the test's own
// process and on every thread of it: no seccomp filter, no file system of our own. The name is a
// symbolic link to /proc/self/mem, a regular file by its mode whose first bytes stand for an
// address never mapped, so that reading them fails with EIO. Each process that reads it reads
// its own memory, so a program the test starts fails the same way.

#include <filesystem>

namespace zelt::test {

// Puts such a name at `path` (its folder must exist). False where this system does not fail
// the read so (then the name is not made).
bool failingDiskFile(const std::filesystem::path& path);

}  // namespace zelt::test
