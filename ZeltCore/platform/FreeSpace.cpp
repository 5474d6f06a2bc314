/*
 * Reports the room left on a drive; the error_code form of std::filesystem::space turns failure
 * into nullopt, not an exception.
 */
#include "ZeltCore/platform/FreeSpace.hpp"

#include <system_error>

namespace zelt {

std::optional<std::uint64_t> freeBytes(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) return std::nullopt;
    return space.available;
}

}  // namespace zelt
