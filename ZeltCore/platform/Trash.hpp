#pragma once

// The desktop's Trash as the freedesktop.org Trash standard lays it out: each trashed
// item goes into "files" of a trash folder, with a "<name>.trashinfo" file in "info" that
// tells the file manager where to restore it from. Items on the home folder's device go into
// the home trash; items on another device into ".Trash-<uid>" at the top of that device.

#include <filesystem>
#include <string>

#include "ZeltCore/util/Clock.hpp"

namespace zelt::trash {

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is unset or not absolute.
std::filesystem::path homeTrash();

// Moves a file, folder or link into the Trash (never copying it) and returns its new place.
// Throws std::filesystem::filesystem_error; EACCES, EPERM and EROFS mean the system refused.
std::filesystem::path moveToTrash(const std::filesystem::path& item, const Clock& clock = systemClock());

// The text of a ".trashinfo" file. `path` is written URL-escaped.
std::string trashInfo(const std::string& path, Instant deletedAt);

}  // namespace zelt::trash
