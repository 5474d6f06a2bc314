#pragma once

// The date a phone's health export states about itself, read from the start of its export.xml:
// enough to tell an export already imported from a newer one without reading it all.

#include <filesystem>
#include <optional>
#include <string>

namespace zelt::health {

// The export's entry in its zip.
inline constexpr const char* exportXMLEntry = "apple_health_export/export.xml";

// The value of the ExportDate element, as written, when it comes within the first MiB of
// export.xml; none when the zip, the entry or the element cannot be read there. Never throws
// for what the file holds.
std::optional<std::string> statedExportDate(const std::filesystem::path& zip);

}  // namespace zelt::health
