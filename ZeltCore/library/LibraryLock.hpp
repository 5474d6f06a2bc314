#pragma once

// Who has a Medical folder open, told between processes: every process that has the library
// open holds the lock file "Zelt/Data/.zelt-library.lock" (a lock of its open file, fcntl's
// F_OFD_SETLK) for as long as it does (the application's session, an unattended run, a
// picture's run), shared as a rule. A run that must not write beside another Zelt (the
// unattended commands, a picture) first tries to hold it alone without waiting: when that
// succeeds, no other process has the library open, and the run may write it for as long as it
// holds it alone: an unattended run repairs and migrates it and then holds the lock shared, a
// picture's run writes as the application does and holds it alone until it ends. From alone to
// shared the hold changes at once, so no other run finds the library alone while this one may
// still be writing. An open that wants it shared waits while another holds it alone. The lock is advisory and goes with the process that holds it,
// so a Zelt that crashed or was killed blocks nobody. The file is never removed (a holder of a
// removed file would hold nothing another could see); its name keeps it out of backups.
//
// The file is made readable by all (0644), so a run of another account still sees who holds
// it; but holding it alone needs the file open for writing, so only an account that may write
// both the file and the data folder can: a run of any other only shares it, and so only reads
// the library.
//
// Locks belong to each open file, so two LibraryLocks of one process are two holders, as two
// processes are. Threads: an object is used by one thread at a time (the session that holds it
// never changes it); `share` keeps its thread waiting while another holder has the library
// alone, until its Stop.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

namespace zelt {

class LibraryPaths;

class LibraryLock final {
public:
    static constexpr std::string_view fileName = ".zelt-library.lock";

    // Opens the lock file in the library's data folder, making the file where it is missing
    // and the folder may be written; holds nothing yet. The data folder itself is never made
    // here: whoever opens the library for writing makes it first. None where there is no data
    // folder, where there is no lock file and none can be made (a read-only drive), and where
    // the name holds something other than a plain file.
    static std::optional<LibraryLock> open(const LibraryPaths& paths);

    LibraryLock(LibraryLock&& other) noexcept;
    LibraryLock& operator=(LibraryLock&& other) noexcept;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    // Lets go of the hold.
    ~LibraryLock();

    // Whether this process may write the library's data folder (as it was when opened).
    bool writable() const { return writable_; }
    // Holds it alone without waiting: true when no other holder has the library open. False
    // also where the file could only be opened to read, and on a file system without locks
    // (the run then reads only); a hold it had stays as it was then.
    bool tryAlone();
    bool heldAlone() const { return alone_; }
    // Holds it shared; a hold alone becomes shared at once. While another holder has it alone,
    // tries again every `retryInterval` and throws Cancelled once `stop` is requested; `waiting`
    // is called once, on this thread, when the first try finds it held so. On a file system
    // without locks nothing is held.
    void share(std::stop_token stop = {}, const std::function<void()>& waiting = {});

    static constexpr auto retryInterval = std::chrono::milliseconds(50);

private:
    LibraryLock(int fd, bool writable) : fd_(fd), writable_(writable) {}

    int fd_ = -1;
    bool writable_ = false;
    bool alone_ = false;
};

}  // namespace zelt
