/*
 * Turns each failed document operation into an exception that carries a Kind, which code can
 * branch on, and a finished sentence for the user. The factories are the only way in from outside,
 * since the constructor is private, so a Kind and its wording are always chosen together.
 */
#include "ZeltCore/library/ManagementError.hpp"

namespace zelt {

ManagementError::ManagementError(Kind kind, const std::string& description)
    : Error(description), kind_(kind) {}

// Names the document by its id: Library::unlock throws this when no record could be loaded, so
// there is no file name to show.
ManagementError ManagementError::notFound(const std::string& id) {
    return ManagementError(Kind::notFound, "Document " + id + " was not found.");
}

ManagementError ManagementError::unreadableRecord(const std::string& name, const std::string& why) {
    return ManagementError(Kind::unreadableRecord, "Zelt could not read the record of \u201C" + name + "\u201D (" +
                                                       why + "), so nothing was changed.");
}

// With one damaged "a.pdf" in `left` and `asked` 3, the text says 1 of 3 records could not be
// read, lists “a.pdf” (damaged) as left unchanged, and ends with "The rest were changed."
ManagementError ManagementError::unreadableRecords(const std::vector<std::pair<std::string, std::string>>& left,
                                                   std::size_t asked) {
    std::string listed;
    for (const auto& [name, why] : left) {
        if (!listed.empty()) listed += ", ";
        listed += "\u201C" + name + "\u201D (" + why + ")";
    }
    // True when no document got through, such as 2 left of 2 asked; the closing sentence about the
    // rest is then dropped.
    const bool none = left.size() >= asked;
    return ManagementError(Kind::unreadableRecord,
                           "Zelt could not read the records of " + std::to_string(left.size()) + " of " +
                               std::to_string(asked) + " documents, so " +
                               (none ? "nothing was changed: " : "these were left unchanged: ") + listed +
                               (none ? "." : ". The rest were changed."));
}

ManagementError ManagementError::exists(const std::string& name) {
    return ManagementError(Kind::exists, "A file named \u201C" + name + "\u201D already exists in that folder.");
}

// The Trash here is the desktop's own folder, written by Zelt itself: no file manager has to
// be asked, so the advice is about write permission.
ManagementError ManagementError::trashDenied(const std::string& name, const std::string& reason) {
    return ManagementError(Kind::trashDenied,
                           "The system didn't allow moving \u201C" + name + "\u201D to the Trash (" + reason +
                               "). Make sure you may change that folder and your Trash folder, then try again.");
}

ManagementError ManagementError::invalidName() {
    return ManagementError(Kind::invalidName, "Enter a file name without slashes.");
}

// Library::unlock throws this before it touches the saved passwords or the record.
ManagementError ManagementError::wrongPassword() {
    return ManagementError(Kind::wrongPassword, "That password didn't unlock the PDF.");
}

}  // namespace zelt
