#include "ZeltCore/platform/FreeSpace.hpp"

#include <sys/statvfs.h>

namespace zelt {

std::optional<std::uint64_t> freeBytes(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace zelt
