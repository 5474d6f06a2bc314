#pragma once

#include "ZeltCore/util/Error.hpp"
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zelt {

// A failure of one of the user's document operations (tags, merge, rename, unlock, trash).
// what() is the text shown to the user.
class ManagementError final : public Error {
public:
    enum class Kind { notFound, unreadableRecord, exists, trashDenied, invalidName, wrongPassword };

    static ManagementError notFound(const std::string& id);
    // The one document asked for has a record file that is there and does not read: `why` says
    // why ("damaged", "permission denied"), `name` is the document as the lists show it.
    static ManagementError unreadableRecord(const std::string& name, const std::string& why);
    // Of `asked` documents, those in `left` (name, why) were not changed, as their records did
    // not read; the others were.
    static ManagementError unreadableRecords(const std::vector<std::pair<std::string, std::string>>& left,
                                             std::size_t asked);
    static ManagementError exists(const std::string& name);
    static ManagementError trashDenied(const std::string& name, const std::string& reason);
    static ManagementError invalidName();
    static ManagementError wrongPassword();

    Kind kind() const { return kind_; }
    std::string errorDescription() const { return what(); }

private:
    ManagementError(Kind kind, const std::string& description);

    Kind kind_;
};

}  // namespace zelt
