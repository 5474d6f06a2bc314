/*
 * Answers from the manifest's paths alone, opening no file, whether a backup holds a disc's index,
 * a health export or a copy of the program; each answer is its own search, which ends at the first
 * match.
 */
#include "ZeltCore/backup/BackupHoldings.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "ZeltCore/backup/Backup.hpp"

namespace zelt::Backup {
namespace {

bool listsAny(const Manifest& manifest, const std::function<bool(const std::string&)>& wanted) {
    return std::any_of(manifest.files.begin(), manifest.files.end(),
                       [&](const FileEntry& entry) { return wanted(entry.path); });
}

std::string lastNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Holdings holdingsOf(const Manifest& manifest) {
    // The slash at the end keeps a folder whose name merely begins with appName from counting as
    // the program's copy.
    const std::string appFolder = std::string(appName) + "/";
    Holdings holdings;
    // A DICOMDIR counts only inside a folder: "CT/DICOMDIR" does, a bare "DICOMDIR" does not.
    holdings.imaging = listsAny(manifest, [&](const std::string& path) {
        return lastNameOf(path) == "DICOMDIR" && path.find('/') != std::string::npos && !path.starts_with("Zelt/") &&
               !path.starts_with(appFolder);
    });
    holdings.healthExport =
        listsAny(manifest, [&](const std::string& path) { return isHealthExport(path) && !path.starts_with(appFolder); });
    holdings.app = listsAny(manifest, [&](const std::string& path) { return path.starts_with(appFolder); });
    return holdings;
}

}  // namespace zelt::Backup
