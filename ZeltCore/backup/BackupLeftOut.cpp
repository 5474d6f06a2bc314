#include "ZeltCore/backup/BackupLeftOut.hpp"

#include "ZeltCore/library/UnreadableWords.hpp"

namespace zelt::Backup {

std::string LeftOut::description() const {
    return isFolder ? unreadable::folderLine(path, reason, partly) : unreadable::fileLine(path, reason);
}

std::string LeftOut::reasonFor(const std::error_code& error) { return unreadable::reasonFor(error); }

}  // namespace zelt::Backup
