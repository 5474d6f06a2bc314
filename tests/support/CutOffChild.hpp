#pragma once

// Cutting an operation off the way a crash, a kill or a full disk does: in a child process, so
// that whatever it leaves behind stays for the test to look at.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zelt::test {

// Runs `body` in a forked child and gives the signal that ended it, or 0 when it ended
// otherwise (returned or threw). The child never returns into the test.
int signalEndingChild(const std::function<void()>& body);

// Runs `body` in a child whose files may grow to `bytes` at most: the write that would pass
// that size ends the child with SIGXFSZ, as a kill in the middle of that write would. True
// when the child ended so.
bool cutOffAfterWriting(long bytes, const std::function<void()>& body);

// Where a child that writes with SQLite is killed (SIGKILL), whatever VFS its connections open
// through: SQLite's own file layer beneath them is cut off there.
struct SQLiteKill {
    // At the child's `atWrite`-th write through SQLite (1 for its first; 0: never): before it.
    std::uint64_t atWrite = 0;
    // Where SQLite deletes `journal` for the `atJournalDelete`-th time (0: never): a commit's end,
    // its journal synced and the database written, or the end of a journal's play-back.
    std::uint64_t atJournalDelete = 0;
    std::filesystem::path journal;
    // Called in the child after each deletion of `journal` it let through: the database then
    // holds what was committed.
    std::function<void()> afterJournalDelete;
};

// Runs `body` in a child killed as `kill` says; gives the signal that ended it (SIGKILL where
// it was killed so), or 0 when it ended otherwise.
int killedInSQLite(const SQLiteKill& kill, const std::function<void()>& body);

}  // namespace zelt::test
