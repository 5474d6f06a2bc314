#pragma once

#include <filesystem>
#include <string>

#include "ZeltCore/util/Error.hpp"

namespace zelt {

// A saved conversation's file is there but does not read (ChatStore::load): damaged, too large,
// of a newer version, or a folder or other thing in its place. The file is left as it is.
// what() says so for a person.
class ChatReadError final : public Error {
public:
    // `why`: what is wrong with it, in words ("it is larger than 64 MB").
    ChatReadError(const std::filesystem::path& file, const std::string& why)
        : Error("The saved conversation " + file.string() + " could not be read: " + why + ". It is kept as it is."),
          file_(file) {}

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace zelt
