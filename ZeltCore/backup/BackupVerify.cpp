#include <unordered_map>

#include <nlohmann/json.hpp>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupProgress.hpp"
#include "ZeltCore/platform/BackupImage.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"
#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maximumManifestBytes = 512u << 20;
constexpr std::string_view medicalPrefix = "Medical/";

}  // namespace

// The backup is read once as a stream, each file hashed as it passes, instead of being
// extracted first: the same checks on the same bytes, without writing the library to disk.
std::pair<Manifest, Report> verify(const fs::path& image, const std::optional<std::string>& password,
                                   const Progress& progress, std::stop_token stop) {
    std::unordered_map<std::string, std::string> digests;
    std::optional<std::string> manifestText;
    Sha256 hasher;
    try {
        BackupImage::read(
            image, password,
            [&](const BackupImage::Item& item, const BackupImage::ReadData& readData) {
                if (item.isFolder) return;
                if (item.path == manifestName) {
                    std::string text;
                    readData([&](std::string_view block) {
                        if (text.size() + block.size() > maximumManifestBytes) throw BackupError::notABackup();
                        text.append(block);
                    });
                    manifestText = std::move(text);
                } else if (item.path.starts_with(medicalPrefix)) {
                    readData([&](std::string_view block) { hasher.update(block); });
                    digests[item.path.substr(medicalPrefix.size())] = hasher.finish();
                }
            },
            std::move(stop));
    } catch (const BackupImageError& failure) {
        if (failure.kind() == BackupImageError::Kind::wrongPassword) throw BackupError::wrongPassword();
        throw BackupError::hdiutil(failure.what());
    }
    if (!manifestText) throw BackupError::notABackup();
    Manifest manifest = Manifest::fromJSON(parseBoundedJSON(*manifestText));

    Report report;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const FileEntry& entry = manifest.files[i];
        reportEntry(progress, "Verifying ", i, manifest.files.size());
        const auto found = digests.find(entry.path);
        if (found != digests.end() && found->second == entry.sha256)
            ++report.verifiedFiles;
        else
            report.failedFiles.push_back(entry.path);
    }
    return {std::move(manifest), std::move(report)};
}

}  // namespace zelt::Backup
