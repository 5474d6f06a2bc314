#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zeltara {

// Asks where to save an exported conversation (Markdown), proposing the name, starting on the
// desktop or at home and never inside `medical`; none when the user cancels. Main thread only.
std::optional<std::filesystem::path> chooseExportFile(const std::string& proposedName,
                                                      const std::optional<std::filesystem::path>& medical);

}  // namespace zeltara
