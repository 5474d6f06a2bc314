#pragma once

// The desktop's file services: opening a file in the application its type opens with, and
// showing files selected in the file manager. The declarations need no Qt; the definitions
// (Workspace.cpp, in the ZeltaraSharedQt library) go through xdg-open and the freedesktop
// FileManager1 D-Bus service. Main thread only; neither call waits for the desktop.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara::workspace {

void open(const std::filesystem::path& file);
// Opens a folder in the file manager.
void openFolder(const std::filesystem::path& folder);

// Shows the files selected in one file-manager window; when no file manager answers, opens
// the folder of the first one. Where nothing can show them, the refusal handler hears why
// (noRevealText), or `notShown` is called instead where given: a caller with more to say
// (a restore that is done) says it with noFolderOpener.
void reveal(const std::vector<std::filesystem::path>& files, std::function<void()> notShown = {});
void reveal(const std::filesystem::path& file, std::function<void()> notShown = {});

// Where it is said that nothing on the system opens a file or a folder (no application for the
// file's type, no file manager): the application shows it as an alert. Unset, it is dropped.
void setRefusalHandler(std::function<void(const std::string& message)> handler);

// What is said then. A revealed folder (a restored Medical folder) or file is named itself,
// never only the folder it is in.
inline constexpr std::string_view noFolderOpener =
    "Nothing on this system opens folders: no file manager is installed or set as the default for folders.";
std::string noFolderOpenerText(const std::filesystem::path& folder);
std::string noFileOpenerText(const std::filesystem::path& file);
std::string noRevealText(const std::filesystem::path& item, bool isFolder);

}  // namespace zeltara::workspace
