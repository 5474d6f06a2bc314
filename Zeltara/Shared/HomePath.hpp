#pragma once

// A path as a person reads it: "~/…" for what lies under their home folder, the whole path
// otherwise.

#include <filesystem>
#include <string>

namespace zeltara {

std::string homeRelativePath(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace zeltara
