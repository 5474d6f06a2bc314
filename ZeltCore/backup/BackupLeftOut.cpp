/*
 * Words a left-out entry as one line, such as "Labs/: permission denied (nothing in it could be
 * listed)"; for a file, partly has no effect.
 */
#include "ZeltCore/backup/BackupLeftOut.hpp"

#include "ZeltCore/util/ReadFailureReason.hpp"

namespace zelt::Backup {

std::string LeftOut::description() const {
    if (isFolder && partly) return path + "/: " + reason + " (some of what it holds could not be listed)";
    if (isFolder) return path + "/: " + reason + " (nothing in it could be listed)";
    return path + ": " + reason;
}

std::string LeftOut::reasonFor(const std::error_code& error) { return readFailureReason(error); }

}  // namespace zelt::Backup
