#pragma once

#include <optional>
#include <string>

namespace zelt::Backup {

// The choices of one backup.
struct Options {
    // The imaging studies in full; when off, only the PDF files at their top level.
    bool includeImaging = true;
    // The Apple Health export ("export.zip" files and anything under "apple_health_export").
    bool includeHealthExport = true;
    // When present, the backup file is encrypted under this password.
    std::optional<std::string> password;

    bool operator==(const Options&) const = default;
};

}  // namespace zelt::Backup
