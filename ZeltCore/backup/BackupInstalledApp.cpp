#include <system_error>

#include "ZeltCore/backup/Backup.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

std::optional<InstalledApp> installedApp(const fs::path& executable) {
    std::error_code error;
    const fs::path resolved = fs::canonical(executable, error);
    if (error) return std::nullopt;
    // A "*.app" folder holding the program (as a restored backup's "Zelt.app" does): up to
    // four folders up.
    fs::path folder = resolved;
    for (int level = 0; level < 4 && folder.has_relative_path(); ++level) {
        folder = folder.parent_path();
        if (folder.extension() == ".app") return InstalledApp{folder, {}};
    }
    // An install prefix: bin/<program> with its resources in share/zelt.
    const fs::path bin = resolved.parent_path();
    const fs::path prefix = bin.parent_path();
    if (bin.filename() == "bin" && fs::is_directory(prefix / "share" / "zelt", error))
        return InstalledApp{prefix, {"bin/" + resolved.filename().string(), "share/zelt"}};
    return std::nullopt;
}

std::optional<InstalledApp> installedApp() { return installedApp("/proc/self/exe"); }

}  // namespace zelt::Backup
