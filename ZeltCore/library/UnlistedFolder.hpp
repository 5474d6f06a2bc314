#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// A folder of the Medical folder that a scan could not list: the files it holds are there as far
// as Zelt can tell, but cannot be read until it can be listed again.
struct UnlistedFolder {
    std::string path;    // relative to the Medical folder, components joined by "/"
    std::string reason;  // in words: "permission denied"

    bool operator==(const UnlistedFolder&) const = default;
};

// The folder of `folders` that holds the file at `relativePath` (at any depth), or none.
const UnlistedFolder* unlistedFolderHolding(const std::vector<UnlistedFolder>& folders, std::string_view relativePath);

}  // namespace zelt
