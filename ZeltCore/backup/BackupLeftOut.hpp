#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace zelt::Backup {

// A file or folder of the Medical folder that a backup could not read and so left out: the
// backup holds everything else, and says what it does not hold.
struct LeftOut {
    std::string path;  // relative to the Medical folder, components joined by "/"
    bool isFolder = false;
    std::string reason;  // in words: "permission denied"

    bool operator==(const LeftOut&) const = default;

    // "Labs/scan.pdf: permission denied"; a folder ends in "/" and says that what it holds
    // could not be listed.
    std::string description() const;

    // Why a file or folder whose open failed with `error` is left out, in words; none for a
    // failure that is no reason to go on without it (the backup then fails).
    static std::optional<std::string> reasonFor(const std::error_code& error);
};

}  // namespace zelt::Backup
