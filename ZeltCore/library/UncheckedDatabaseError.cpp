/*
 * Turns the reason a copy failed into a sentence for the user. The code is sorted into no room, a
 * drive that cannot be written, a missing permission, or anything else, and the constructor sets
 * that sentence between a fixed explanation and a closing one.
 */
#include "ZeltCore/library/UncheckedDatabaseError.hpp"

#include <cerrno>
#include <string>

namespace zelt {
namespace {

// Why the copy could not be made in `folder`, and what the user can do.
std::string why(const std::string& folder, const std::error_code& failure) {
    const std::error_condition condition = failure.default_error_condition();
    // The errno constants below only have their meaning in the generic category. A condition of
    // another category becomes 0, which matches no case, and so gets the general sentence.
    switch (condition.category() == std::generic_category() ? condition.value() : 0) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "There is no room for that copy in the folder " + folder +
                   "; free some space on its disk, then try again.";
        case EROFS: return "That copy cannot be made in the folder " + folder + ": its drive cannot be written.";
        case EACCES:
        case EPERM: return "That copy cannot be made in the folder " + folder + ": Zelt is not allowed to write there.";
        default: return "That copy could not be made in the folder " + folder + ".";
    }
}

}  // namespace

UncheckedDatabaseError::UncheckedDatabaseError(const std::filesystem::path& dataFolder,
                                               const std::error_code& copyFailure)
    : Error("A program that stopped while writing to the library's database left changes to play back into it, "
            "which Zelt checks on a copy first. " +
            why(dataFolder.string(), copyFailure) + " The database was left as it was.") {}

}  // namespace zelt
