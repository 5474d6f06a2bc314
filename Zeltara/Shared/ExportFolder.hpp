#pragma once

#include <filesystem>
#include <optional>

namespace zeltara {

// Where a file dialog for something the user takes away (a summary PDF, a share package, a
// Markdown export, a backup) starts: the desktop folder where it exists, else the home folder.
// Never the Medical folder or a folder inside it, where a saved file would be scanned as a new
// document and queued to be read: then the folder that holds the Medical folder.
std::filesystem::path exportFolder(const std::filesystem::path& desktop, const std::filesystem::path& home,
                                   const std::optional<std::filesystem::path>& medical);

}  // namespace zeltara
