#include "ZeltCore/backup/BackupLeftOut.hpp"

namespace zelt::Backup {

std::string LeftOut::description() const {
    if (isFolder) return path + "/: " + reason + " (nothing in it could be listed)";
    return path + ": " + reason;
}

std::optional<std::string> LeftOut::reasonFor(const std::error_code& error) {
    // What another account or a stricter mode keeps from this user: a file left by "sudo", or
    // unpacked from an archive with its owner's modes.
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "permission denied";
    return std::nullopt;
}

}  // namespace zelt::Backup
