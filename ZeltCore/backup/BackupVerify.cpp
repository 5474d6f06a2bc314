#include <unordered_map>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupDigests.hpp"
#include "ZeltCore/backup/BackupProgress.hpp"
#include "ZeltCore/backup/BackupStream.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

// The backup is read once as a stream, each file hashed as it passes (on a thread of its own),
// instead of being extracted first: the same checks on the same bytes, without writing the
// library to disk.
std::pair<Manifest, Report> verify(const fs::path& image, const std::optional<std::string>& password,
                                   const Progress& progress, std::stop_token stop) {
    BackupDigests hashing;
    Manifest manifest = readStream(
        image, password,
        [&](const std::string& path, const BackupImage::ReadData& readData) {
            hashing.start(path);
            readData([&](std::string_view block) { hashing.add(block); });
        },
        std::move(stop));
    const std::unordered_map<std::string, std::string> digests = hashing.digests();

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
