/*
 * Walks a backup image once, keeping the manifest's text in memory and lending each file below
 * "Medical/" to the caller as it passes. The manifest is decoded only after the walk, so `onFile`
 * runs before any checksum is known: a caller gathers its results first and compares them
 * afterwards, as verify does. manifestOf is the same walk without a callback.
 */
#include "ZeltCore/backup/BackupStream.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/backup/BackupManifestLimit.hpp"
#include "ZeltCore/platform/BackupImageError.hpp"

namespace zelt::Backup {

namespace fs = std::filesystem;

Manifest readStream(const fs::path& image, const std::optional<std::string>& password,
                    const std::function<void(const std::string&, const BackupImage::ReadData&)>& onFile,
                    std::stop_token stop) {
    constexpr std::string_view medical = "Medical/";
    ManifestLimit limit;
    std::optional<std::string> manifestText;
    try {
        BackupImage::read(
            image, password,
            [&](const BackupImage::Item& item, const BackupImage::ReadData& readData) {
                // Counted before any filtering, so folders and skipped files weigh on the limit
                // too.
                limit.count(item);
                if (item.isFolder) return;
                if (item.path == manifestName) {
                    // The listed size is checked before reading, a negative one as 0; the bytes
                    // are checked again as they arrive, before each append.
                    limit.check(static_cast<std::uint64_t>(std::max<std::int64_t>(item.size, 0)));
                    std::string text;
                    readData([&](std::string_view block) {
                        limit.check(text.size() + block.size());
                        text.append(block);
                    });
                    manifestText = std::move(text);
                } else if (onFile && item.path.starts_with(medical)) {
                    // "Medical/a/b.pdf" is passed on as "a/b.pdf", the form verify looks up by
                    // `entry.path`.
                    onFile(item.path.substr(medical.size()), readData);
                }
            },
            std::move(stop));
    } catch (const BackupImageError& failure) {
        // Only image errors are translated; whatever else is thrown inside the walk passes through
        // unchanged.
        throw BackupError::from(failure);
    }
    if (!manifestText) throw BackupError::notABackup();
    return Manifest::fromJSON(limit.parse(*manifestText));
}

Manifest manifestOf(const fs::path& image, const std::optional<std::string>& password, std::stop_token stop) {
    return readStream(image, password, nullptr, std::move(stop));
}

}  // namespace zelt::Backup
