#pragma once

// A disk that fails, for a program a test starts: reads of one length fail with EIO, as reads of
// a bad sector do, through a seccomp filter that the program inherits (no preloaded library, no
// file system of our own, no privilege). A backup reads a file in blocks of at most a
// megabyte, so a file of one megabyte and `length` bytes has its first megabyte read, then its
// read fails mid-file; a length no other read of the program asks for keeps everything else
// whole.

#include <cstddef>

namespace zelt::test {

// In a child process before it starts the program (QProcess::setChildProcessModifier): from now
// on every read(2) of exactly `length` bytes fails with EIO in this process and what it starts.
// Only system calls, so safe between fork and exec. False where the system has no seccomp.
bool failReadsOfLength(std::size_t length) noexcept;

// Whether failReadsOfLength works here, tried in a child process of its own.
bool readFailuresAvailable();

}  // namespace zelt::test
