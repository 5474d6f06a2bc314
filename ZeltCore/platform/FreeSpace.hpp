#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zelt {

// The bytes an unprivileged write may still take on the drive of `folder`; none when the drive
// cannot be asked.
std::optional<std::uint64_t> freeBytes(const std::filesystem::path& folder);

}  // namespace zelt
