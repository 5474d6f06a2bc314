#pragma once

// Who has a Medical folder open, told between processes: every process that has the library
// open holds the lock file "Zelt/Data/.zelt-library.lock" (flock) shared for as long as it
// does (the application's session, an unattended run). A run that must not write beside
// another Zelt (the unattended commands, a picture) first tries to hold it alone without
// waiting: when that succeeds, no other process has the library open, and the run may open it
// for writing (repair and migrate it) before it too holds the lock shared; an open that wants
// it shared waits for that short while. The lock is advisory and goes with the process that
// holds it, so a Zelt that crashed or was killed blocks nobody. The file is never removed (a
// holder of a removed file would hold nothing another could see); its name keeps it out of
// backups.
//
// Locks belong to each open file, so two LibraryLocks of one process are two holders, as two
// processes are. Threads: an object is used by one thread at a time (the session that holds it
// never changes it); `share` blocks its thread while another holder has the library alone.

#include <filesystem>
#include <optional>
#include <string_view>

namespace zelt {

class LibraryPaths;

class LibraryLock final {
public:
    static constexpr std::string_view fileName = ".zelt-library.lock";

    // Opens the lock file of the library, making its data folder and the file where they are
    // missing; holds nothing yet. None where neither can be done (a library on a read-only
    // drive that has no lock file yet).
    static std::optional<LibraryLock> open(const LibraryPaths& paths);

    LibraryLock(LibraryLock&& other) noexcept;
    LibraryLock& operator=(LibraryLock&& other) noexcept;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    // Lets go of the hold.
    ~LibraryLock();

    // Whether the lock file could be opened for writing, and so the library's data folder is
    // one this process may write.
    bool writable() const { return writable_; }
    // Holds it alone without waiting: true when no other holder has the library open. A file
    // system without locks answers false (the run then reads only).
    bool tryAlone();
    bool heldAlone() const { return alone_; }
    // Holds it shared, waiting while another holder has it alone; a hold alone becomes shared.
    // On a file system without locks nothing is held.
    void share();

private:
    LibraryLock(int fd, bool writable) : fd_(fd), writable_(writable) {}

    int fd_ = -1;
    bool writable_ = false;
    bool alone_ = false;
};

}  // namespace zelt
