#pragma once

// Cutting an operation off the way a crash, a kill or a full disk does: in a child process, so
// that whatever it leaves behind stays for the test to look at.

#include <functional>

namespace zelt::test {

// Runs `body` in a forked child and gives the signal that ended it, or 0 when it ended
// otherwise (returned or threw). The child never returns into the test.
int signalEndingChild(const std::function<void()>& body);

// Runs `body` in a child whose files may grow to `bytes` at most: the write that would pass
// that size ends the child with SIGXFSZ, as a kill in the middle of that write would. True
// when the child ended so.
bool cutOffAfterWriting(long bytes, const std::function<void()>& body);

}  // namespace zelt::test
