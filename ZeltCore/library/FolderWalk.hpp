#pragma once

// Walking folders of the Medical folder: depth first, entries of each folder in plain name
// order so that every run sees the same order, hidden entries (names beginning with ".")
// left out. Symbolic links are never followed into folders, so a link cycle cannot trap a walk.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::folders {

struct Entry {
    std::filesystem::path path;
    std::string name;
    bool isFolder = false;  // a real folder, not a link to one; unknown counts as a file
};

// A folder that could not be listed, with why (an errno value).
using Unlisted = std::function<void(const std::filesystem::path& folder, int error)>;

// The visible entries of `folder`, sorted by name. False when the folder cannot be listed,
// which is told to `unlisted` where one is given.
bool list(const std::filesystem::path& folder, std::vector<Entry>& entries, const Unlisted& unlisted = {});

// Calls `visit` for every visible entry below `folder`, a folder before its contents; a folder
// is entered only when `visit` returns true for it (the result is ignored for files). Folders
// that cannot be listed, `folder` itself included, are passed over, each told to `unlisted`
// where one is given. False when `folder` itself cannot be listed.
bool walk(const std::filesystem::path& folder, const std::function<bool(const Entry&)>& visit,
          const Unlisted& unlisted = {});

// The text after the last "." of a file name, empty when there is none or the name begins
// with its only dot: "Scan.PDF" gives "PDF", "IM0001" and "archive." give "".
std::string_view extension(std::string_view name);

// The name without its extension and the dot before it.
std::string_view stem(std::string_view name);

}  // namespace zelt::folders
