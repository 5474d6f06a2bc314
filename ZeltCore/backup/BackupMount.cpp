#include <algorithm>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupManifestLimit.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/platform/FreeSpace.hpp"
#include "ZeltCore/util/AtomicFile.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

// Extracting already holds a manifest to what its files can need (ManifestLimit); this only
// keeps a folder that no extraction made from being read without bound.
constexpr std::uintmax_t maximumManifestBytes = 512u << 20;

// The nearest existing folder at or above `path`.
fs::path existingFolder(fs::path path) {
    std::error_code error;
    while (!path.empty() && !fs::is_directory(path, error)) {
        if (path == path.parent_path()) return {};
        path = path.parent_path();
    }
    return path;
}

// The first candidate with room for `needed` bytes; else the first usable one, where the
// extraction then ends with a clear "disk full" error rather than filling another drive.
std::unique_ptr<LockedTemporary> privateFolder(const std::vector<fs::path>& candidates, std::uint64_t needed) {
    std::unique_ptr<LockedTemporary> fallback;
    for (const fs::path& candidate : candidates) {
        const fs::path parent = existingFolder(candidate);
        if (parent.empty()) continue;
        const std::optional<std::uint64_t> room = freeBytes(parent);
        if (fallback && (!room || *room < needed)) continue;
        std::unique_ptr<LockedTemporary> folder;
        try {
            folder = std::make_unique<LockedTemporary>(parent, restorePrefix, LockedTemporary::Kind::folder);
        } catch (const fs::filesystem_error&) {
            continue;
        }
        if (room && *room >= needed) return folder;  // a fallback made before goes
        fallback = std::move(folder);
    }
    if (!fallback) throw BackupError::hdiutil("cannot create a private folder to open the backup in");
    return fallback;
}

}  // namespace

Mount::Mount(const fs::path& image, const std::optional<std::string>& password, const fs::path& near,
             std::stop_token stop) {
    std::vector<fs::path> candidates;
    if (!near.empty()) candidates.push_back(near);
    candidates.push_back(fs::absolute(image).parent_path());
    std::error_code error;
    candidates.push_back(fs::temp_directory_path(error));
    for (const fs::path& candidate : candidates) LockedTemporary::removeStale(existingFolder(candidate), restorePrefix);

    const std::optional<std::uint64_t> needed = BackupImage::contentBytes(image);
    folder_ = privateFolder(candidates, needed.value_or(0));
    ManifestLimit limit;
    const auto arriving = [&](const BackupImage::Item& item) {
        limit.count(item);
        if (!item.isFolder && item.path == manifestName)
            limit.check(static_cast<std::uint64_t>(std::max<std::int64_t>(item.size, 0)));
    };
    try {
        BackupImage::extract(image, password, root(), std::move(stop), arriving);
    } catch (const BackupImageError& failure) {
        // `folder_` goes with the object that was never made.
        throw BackupError::from(failure, folder_->path().parent_path().string());
    }
}

Mount::~Mount() = default;

bool isEncrypted(const fs::path& image) { return BackupImage::isEncrypted(image); }

Manifest readManifest(const fs::path& root) {
    const fs::path file = root / std::string(manifestName);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > maximumManifestBytes) throw BackupError::notABackup();
    const std::optional<std::string> text = readFile(file);
    if (!text) throw BackupError::notABackup();
    // What is built from it is bounded by the files it can list, as when it is read from the
    // stream: the files that came out of the backup.
    ManifestLimit limit;
    std::error_code walking;
    for (fs::recursive_directory_iterator it(root / "Medical", walking), end; !walking && it != end; it.increment(walking)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) limit.count({.path = "Medical/" + it->path().lexically_relative(root / "Medical").string()});
    }
    return Manifest::fromJSON(limit.parse(*text));
}

}  // namespace zelt::Backup
