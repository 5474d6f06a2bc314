#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace zeltara::backup {

// The file panels and the file manager as the backup window uses them; tests put their own.
// Each panel answers none when it is cancelled. Main thread only.
struct BackupPanels {
    // Where to write a new backup, proposing a file name.
    std::function<std::optional<std::filesystem::path>(const std::string& proposedName)> saveLocation;
    std::function<std::optional<std::filesystem::path>()> chooseBackup;
    std::function<std::optional<std::filesystem::path>()> chooseFolder;
    // Shows a file or folder in the file manager; where nothing can, the application's alert
    // says so, or `notShown` is called instead where given (workspace::reveal).
    std::function<void(const std::filesystem::path&, std::function<void()> notShown)> reveal;
};

// The file panels over `window`, and the file manager. `medical` names the open library's
// Medical folder, where a new backup is never proposed.
BackupPanels systemPanels(QWidget& window, std::function<std::optional<std::filesystem::path>()> medical);

}  // namespace zeltara::backup
