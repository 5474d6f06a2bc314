#include <cstdlib>
#include <system_error>

#include <sys/statvfs.h>

#include <nlohmann/json.hpp>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

// A manifest lists every file once; a million files stay well below this.
constexpr std::uintmax_t maximumManifestBytes = 512u << 20;

std::optional<std::uint64_t> freeBytes(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// The nearest existing folder at or above `path`.
fs::path existingFolder(fs::path path) {
    std::error_code error;
    while (!path.empty() && !fs::is_directory(path, error)) {
        if (path == path.parent_path()) return {};
        path = path.parent_path();
    }
    return path;
}

std::optional<fs::path> makePrivateFolder(const fs::path& parent) {
    std::string pattern = (parent / ".zelt-restore-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return fs::path(pattern);
}

// The first candidate with room for `needed` bytes; else the first usable one, where the
// extraction then ends with a clear "no space" error rather than filling another drive.
fs::path privateFolder(const std::vector<fs::path>& candidates, std::uint64_t needed) {
    std::optional<fs::path> fallback;
    for (const fs::path& candidate : candidates) {
        const fs::path parent = existingFolder(candidate);
        if (parent.empty()) continue;
        const std::optional<std::uint64_t> room = freeBytes(parent);
        if (fallback && (!room || *room < needed)) continue;
        const std::optional<fs::path> folder = makePrivateFolder(parent);
        if (!folder) continue;
        if (room && *room >= needed) {
            if (fallback) {
                std::error_code ignored;
                fs::remove(*fallback, ignored);
            }
            return *folder;
        }
        fallback = folder;
    }
    if (!fallback) throw BackupError::hdiutil("cannot create a private folder to open the backup in");
    return *fallback;
}

}  // namespace

Mount::Mount(const fs::path& image, const std::optional<std::string>& password, const fs::path& near,
             std::stop_token stop) {
    const std::optional<std::uint64_t> needed = BackupImage::contentBytes(image);
    std::vector<fs::path> candidates;
    if (!near.empty()) candidates.push_back(near);
    candidates.push_back(fs::absolute(image).parent_path());
    std::error_code error;
    candidates.push_back(fs::temp_directory_path(error));
    root_ = privateFolder(candidates, needed.value_or(0));
    try {
        BackupImage::extract(image, password, root_, std::move(stop));
    } catch (const BackupImageError& failure) {
        fs::remove_all(root_, error);
        if (failure.kind() == BackupImageError::Kind::wrongPassword) throw BackupError::wrongPassword();
        throw BackupError::hdiutil(failure.what());
    } catch (...) {
        fs::remove_all(root_, error);
        throw;
    }
}

Mount::~Mount() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

bool isEncrypted(const fs::path& image) { return BackupImage::isEncrypted(image); }

Manifest readManifest(const fs::path& root) {
    const fs::path file = root / std::string(manifestName);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > maximumManifestBytes) throw BackupError::notABackup();
    const std::optional<std::string> text = readFile(file);
    if (!text) throw BackupError::notABackup();
    return Manifest::fromJSON(parseBoundedJSON(*text));
}

}  // namespace zelt::Backup
