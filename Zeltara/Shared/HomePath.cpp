#include "Zeltara/Shared/HomePath.hpp"

namespace zeltara {

std::string homeRelativePath(const std::filesystem::path& path, const std::filesystem::path& home) {
    const std::filesystem::path cleanHome = home.lexically_normal();
    // A home of "/" would make every path "~/…", which says nothing.
    if (cleanHome.empty() || cleanHome == cleanHome.root_path()) return path.string();
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(cleanHome);
    if (relative.empty() || *relative.begin() == "..") return path.string();
    return relative == "." ? std::string("~") : "~/" + relative.string();
}

}  // namespace zeltara
