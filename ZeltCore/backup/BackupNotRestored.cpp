/*
 * Puts into words why a restore left a file or folder out: the static functions choose a phrase
 * for a system error or an absent source, callers keep it as `reason`, and description() and
 * logLine() show it after the path.
 */
#include "ZeltCore/backup/BackupNotRestored.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::Backup {

std::string NotRestored::description() const {
    return text::toValidUTF8(path) + (isFolder ? "/" : "") + ": " + reason;
}

std::string NotRestored::logLine(std::string_view why) const {
    std::string line = "Restore: not restored " + description();
    // An empty `why` adds nothing, and ASCII letter case is ignored when it is compared with the
    // reason.
    if (!why.empty() && text::asciiLower(why) != text::asciiLower(reason)) line += " (" + std::string(why) + ")";
    return line;
}

std::string NotRestored::reasonFor(const std::error_code& error) {
    // A name of bytes that are no UTF-8 (a drive mounted for another character set, or one
    // that keeps names in UTF-16) or with characters the drive refuses.
    if (error == std::errc::illegal_byte_sequence || error == std::errc::invalid_argument)
        return "the drive does not take its name";
    if (error == std::errc::filename_too_long) return "its name is too long for the drive";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "permission denied";
    if (error == std::errc::read_only_file_system) return "the drive is read-only";
    // placeFile records EEXIST from the move itself as a conflict, so from there file_exists
    // arrives only when making the parent folder failed.
    if (error == std::errc::not_a_directory || error == std::errc::file_exists || error == std::errc::is_a_directory)
        return "something else is already where its folder goes";
    if (error == std::errc::io_error) return "the disk reported a write error";
    return "it could not be written (error " + numbers::integer(error.value()) + ")";
}

std::string NotRestored::missingReason(const std::string& path) {
    // A path with replaced bytes no longer equals the file's real name, so looking it up finds
    // nothing.
    if (path.find("\xEF\xBF\xBD") != std::string::npos)
        return "its name holds bytes that are no UTF-8, which the earlier version of Zelt that made this backup did "
               "not keep in its list of files";
    return "the backup file does not hold it";
}

}  // namespace zelt::Backup
