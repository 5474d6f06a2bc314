#pragma once

#include <string>
#include <system_error>

namespace zelt::Backup {

// A file or folder of the Medical folder that a backup could not read and so left out, or an
// entry that is no file of the library (a named pipe, a link) and so was passed over: the
// backup holds everything else, and says what it does not hold.
struct LeftOut {
    std::string path;  // relative to the Medical folder, components joined by "/"
    bool isFolder = false;
    std::string reason;  // in words: "permission denied"
    // A folder whose listing failed part way: what it gave is in the backup.
    bool partly = false;

    bool operator==(const LeftOut&) const = default;

    // "Labs/scan.pdf: permission denied"; a folder ends in "/" and says that what it holds (or
    // some of it) could not be listed.
    std::string description() const;

    // Why a file or folder whose open, listing or read failed with `error` is left out, in
    // the words the scan uses for what it passes over (unreadable::reasonFor). Whatever the
    // error, the backup goes on without it: a failing disk is when a backup matters most.
    static std::string reasonFor(const std::error_code& error);
};

}  // namespace zelt::Backup
