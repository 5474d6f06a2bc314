#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeltara {

// Asks where to save an exported conversation (Markdown), starting on the Desktop with the
// proposed name; none when the user cancels. Main thread only.
std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName);

}  // namespace zeltara
