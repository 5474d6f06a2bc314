#pragma once

// The desktop's file services: opening a file in its default application and showing it
// selected in the file manager. Main thread only.

#include <filesystem>

namespace zeltara::workspace {

void open(const std::filesystem::path& file);
// Through the freedesktop FileManager1 service; opens the folder when no file manager answers.
void reveal(const std::filesystem::path& file);

}  // namespace zeltara::workspace
