/*
 * Picks the folder a save dialog starts in, stepping out of the Medical folder when needed.
 */
#include "Zeltara/Shared/ExportFolder.hpp"

#include <system_error>

namespace zeltara {

namespace fs = std::filesystem;

namespace {

// Through links, so that a link to the Medical folder counts as the folder itself.
fs::path realPath(const fs::path& path) {
    // Weakly canonical, so a path whose last parts do not exist yet still resolves; on an error
    // only the dots are tidied.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : real;
}

bool isAtOrBelow(const fs::path& path, const fs::path& folder) {
    // Seen from “/h/Medical”, “/h/Medical/a” is “a” and the folder itself “.”, while “/h/Desktop”
    // begins with “..”.
    const fs::path relative = realPath(path).lexically_relative(realPath(folder));
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

fs::path exportFolder(const fs::path& desktop, const fs::path& home, const std::optional<fs::path>& medical) {
    std::error_code error;
    const fs::path start = !desktop.empty() && fs::is_directory(desktop, error) ? desktop : home;
    if (!medical || medical->empty() || !isAtOrBelow(start, *medical)) return start;
    const fs::path real = realPath(*medical);
    return real.has_parent_path() ? real.parent_path() : start;
}

}  // namespace zeltara
