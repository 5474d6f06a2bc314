#include "ZeltCore/library/UnlistedFolder.hpp"

namespace zelt {

const UnlistedFolder* unlistedFolderHolding(const std::vector<UnlistedFolder>& folders, std::string_view relativePath) {
    for (const UnlistedFolder& folder : folders) {
        const std::string_view path = folder.path;
        if (relativePath.size() > path.size() && relativePath.starts_with(path) && relativePath[path.size()] == '/')
            return &folder;
    }
    return nullptr;
}

}  // namespace zelt
