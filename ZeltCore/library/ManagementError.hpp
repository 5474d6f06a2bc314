#pragma once

#include "ZeltCore/util/Error.hpp"
#include <stdexcept>
#include <string>

namespace zelt {

// A failure of one of the user's document operations (tags, merge, rename, unlock, trash).
// what() is the text shown to the user.
class ManagementError final : public Error {
public:
    enum class Kind { notFound, exists, trashDenied, invalidName, wrongPassword };

    static ManagementError notFound(const std::string& id);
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
