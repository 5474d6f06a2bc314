#pragma once

#include <filesystem>
#include <system_error>

namespace zelt {

// A name in the user's folders that was to be read as a file but is something else: a named
// pipe, a device, a socket or a folder. A filesystem_error, so that a caller that passes over
// unreadable files passes over these too; its code is EINVAL.
class NotRegularFileError final : public std::filesystem::filesystem_error {
public:
    explicit NotRegularFileError(const std::filesystem::path& path)
        : std::filesystem::filesystem_error("not a regular file", path,
                                            std::make_error_code(std::errc::invalid_argument)) {}
};

}  // namespace zelt
