/*
 * Runs a piece of code in a forked child that is killed partway through its writing, so that the
 * parent can look at the files left behind. signalEndingChild does the forking and reports the
 * signal that ended the child. One public function cuts the child off by a file size limit, the
 * other at a chosen SQLite write or journal delete, by replacing SQLite's system calls. Limits,
 * handlers and replaced calls are set after the fork and so leave the parent as it was.
 */
#include "tests/support/CutOffChild.hpp"

#include <csignal>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::test {

// Returns 0 when the child ended by itself, and also when the fork or the wait failed.
int signalEndingChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // An exception must not escape, or the child would unwind into the parent's test code and
        // run it a second time.
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool cutOffAfterWriting(long bytes, const std::function<void()>& body) {
    return signalEndingChild([&] {
        // The default action of SIGXFSZ writes a core file, which this prevents.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(SIGXFSZ, SIG_DFL);
        // The limit is on the size of each file, not on the sum: with 4096, a file can grow to
        // 4096 bytes and the next write past that raises the signal.
        const rlimit size{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        body();
    }) == SIGXFSZ;
}

namespace {

// The kill of the one child this process is, and SQLite's own calls it stands in front of.
struct SQLiteCutOff {
    SQLiteKill kill;
    std::uint64_t writes = 0;
    std::uint64_t deletes = 0;
    sqlite3_syscall_ptr write = nullptr;
    sqlite3_syscall_ptr pwrite = nullptr;
    sqlite3_syscall_ptr pwrite64 = nullptr;
    sqlite3_syscall_ptr unlink = nullptr;
};
// Set in the child before the calls are replaced; in the parent it stays null.
SQLiteCutOff* childCutOff = nullptr;

void killedAtThisWrite() {
    // Counts writes from 1 over all files and all three write calls. With atWrite 3, two writes go
    // through and the child dies before the third; 0 turns this off.
    if (childCutOff->kill.atWrite != 0 && ++childCutOff->writes == childCutOff->kill.atWrite) ::raise(SIGKILL);
}

ssize_t cutOffWrite(int fd, const void* bytes, size_t count) {
    killedAtThisWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(childCutOff->write)(fd, bytes, count);
}

ssize_t cutOffPwrite(int fd, const void* bytes, size_t count, off_t at) {
    killedAtThisWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(childCutOff->pwrite)(fd, bytes, count, at);
}

ssize_t cutOffPwrite64(int fd, const void* bytes, size_t count, off64_t at) {
    killedAtThisWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(childCutOff->pwrite64)(fd, bytes, count,
                                                                                                   at);
}

int cutOffUnlink(const char* path) {
    const auto unlink = reinterpret_cast<int (*)(const char*)>(childCutOff->unlink);
    // SQLite names the journal by the database's full name, its links resolved.
    const std::filesystem::path named(path);
    std::error_code differs;
    // Names are compared first, then the folders by identity, so a linked path still matches. Any
    // other file is deleted as usual and not counted.
    if (named.filename() != childCutOff->kill.journal.filename() ||
        !std::filesystem::equivalent(named.parent_path(), childCutOff->kill.journal.parent_path(), differs))
        return unlink(path);
    // The kill comes before the delete, so the journal is still there afterwards.
    if (++childCutOff->deletes == childCutOff->kill.atJournalDelete) ::raise(SIGKILL);
    const int result = unlink(path);
    if (result == 0 && childCutOff->kill.afterJournalDelete) childCutOff->kill.afterJournalDelete();
    return result;
}

// Puts `stand` in front of SQLite's own call `name`, where this SQLite makes that call.
void standInFront(sqlite3_vfs* layer, const char* name, sqlite3_syscall_ptr stand, sqlite3_syscall_ptr& own) {
    // The original is stored before the replacement goes in, because the replacement calls it.
    own = layer->xGetSystemCall(layer, name);
    if (own) layer->xSetSystemCall(layer, name, stand);
}

}  // namespace

int killedInSQLite(const SQLiteKill& kill, const std::function<void()>& body) {
    return signalEndingChild([&] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // SQLite's own way to stand in front of the calls its file layer makes, which every VFS
        // over it (Zelt's included) ends in.
        static SQLiteCutOff cutOff;
        cutOff.kill = kill;
        childCutOff = &cutOff;
        sqlite3_initialize();
        sqlite3_vfs* layer = sqlite3_vfs_find("unix");
        // Replacing system calls needs version 3 of the VFS interface. The plain exit makes the
        // parent see 0, not a kill.
        if (!layer || layer->iVersion < 3) ::_exit(1);
        standInFront(layer, "write", reinterpret_cast<sqlite3_syscall_ptr>(&cutOffWrite), cutOff.write);
        standInFront(layer, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&cutOffPwrite), cutOff.pwrite);
        standInFront(layer, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&cutOffPwrite64), cutOff.pwrite64);
        standInFront(layer, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&cutOffUnlink), cutOff.unlink);
        body();
    });
}

}  // namespace zelt::test
