#pragma once

// The desktop's file services: opening a file in the application its type opens with, and
// showing files selected in the file manager. The declarations need no Qt; the definitions
// (Workspace.cpp, in the ZeltaraSharedQt library) go through xdg-open and the freedesktop
// FileManager1 D-Bus service. Main thread only; neither call waits for the desktop.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zeltara::workspace {

void open(const std::filesystem::path& file);
// Opens a folder in the file manager.
void openFolder(const std::filesystem::path& folder);

// Shows the files selected in one file-manager window; when no file manager answers, opens
// the folder of the first one. Where nothing can show them, what is said begins with
// `saidFirst` (what was done before the showing, such as a restore).
void reveal(const std::vector<std::filesystem::path>& files, const std::string& saidFirst = {});
void reveal(const std::filesystem::path& file, const std::string& saidFirst = {});

// Where it is said that nothing on the system opens a file or a folder (no application for the
// file's type, no file manager): the application shows it as an alert. Unset, it is dropped.
void setRefusalHandler(std::function<void(const std::string& message)> handler);

// What is said then. A revealed folder (a restored Medical folder) or file is named itself,
// never only the folder it is in.
std::string noFolderOpenerText(const std::filesystem::path& folder);
std::string noFileOpenerText(const std::filesystem::path& file);
std::string noRevealText(const std::filesystem::path& item, bool isFolder);

}  // namespace zeltara::workspace
