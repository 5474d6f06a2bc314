#pragma once

// Reading a backup file once, in order, without writing its files anywhere: for verifying it
// and for reading its manifest.

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/platform/BackupImage.hpp"

namespace zelt::Backup {

// Calls `onFile` (when given) with each file below "Medical" (its path without that folder)
// and the reader of its bytes, which it may leave unread; returns the manifest, refused past
// ManifestLimit. Throws BackupError (wrongPassword, notABackup, hdiutil), Cancelled, or the
// manifest's decoding errors.
Manifest readStream(const std::filesystem::path& image, const std::optional<std::string>& password,
                    const std::function<void(const std::string&, const BackupImage::ReadData&)>& onFile,
                    std::stop_token stop);

}  // namespace zelt::Backup
