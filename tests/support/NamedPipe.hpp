#pragma once

// Named pipes standing where a reader expects files, for tests of readers that must never wait
// on one. A reader that opens a pipe the ordinary way waits until a writer comes; one that
// reads it may wait for ever. Such a test must fail, not hang the suite: `endsPromptly` runs
// the reader on a thread of its own, and when it has not ended within the patience, lets it go
// by opening and closing the pipes' write ends (the waiting open returns, the read sees the
// end), so that the thread ends and the test reports the hang.

#include <filesystem>
#include <functional>
#include <vector>

namespace zelt::test {

// Makes a named pipe at `path` (its folder must exist) and returns the path. Throws
// std::filesystem::filesystem_error.
std::filesystem::path namedPipe(const std::filesystem::path& path);

// Opens the write end of the pipe at `path` without waiting and closes it: a reader waiting in
// its open goes on. Nothing happens where no pipe or no reader is.
void letReadersGo(const std::filesystem::path& path);

// Runs `work` on its own thread; true when it ended within the patience. Otherwise lets the
// readers of the pipes at `pipes` go (pipes that `work` makes included) until it ends, and
// returns false. What `work` throws is thrown here.
bool endsPromptly(const std::function<void()>& work, const std::vector<std::filesystem::path>& pipes);

}  // namespace zelt::test
