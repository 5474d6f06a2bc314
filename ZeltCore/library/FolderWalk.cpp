/*
 * Lists a folder with opendir and readdir and builds a recursive, depth-first walk on that
 * listing. Each folder's entries are collected and sorted before the visitor sees the first of
 * them, so the visitor's answer alone decides whether the walk goes down. The two name helpers
 * split a file name at its last dot.
 */
#include "ZeltCore/library/FolderWalk.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace zelt::folders {

namespace {

bool isRealFolder(const std::filesystem::path& folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // A link has its own type and ends here as no folder. Only a file system that reports no type
    // costs an lstat, which looks at the link itself and not at its target.
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat status {};
    const auto path = folder / entry.d_name;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The visible entries of `folder`, sorted by name; 0, or why it could not be listed (an errno value).
int listInto(const std::filesystem::path& folder, std::vector<Entry>& entries) {
    entries.clear();
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(folder.c_str()), ::closedir);
    if (!handle) return errno;
    while (const dirent* entry = ::readdir(handle.get())) {
        if (entry->d_name[0] == '.') continue;
        entries.push_back(Entry{folder / entry->d_name, entry->d_name, isRealFolder(folder, *entry)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return 0;
}

bool walkInto(const std::filesystem::path& folder, const std::function<bool(const Entry&)>& visit,
              const Unlisted& unlisted) {
    std::vector<Entry> entries;
    if (const int error = listInto(folder, entries); error != 0) {
        if (unlisted) unlisted(folder, error);
        return false;
    }
    for (const Entry& entry : entries) {
        // The result of the inner walk is dropped: a subfolder that cannot be listed is told to
        // `unlisted` and its siblings are still visited.
        if (visit(entry) && entry.isFolder) walkInto(entry.path, visit, unlisted);
    }
    return true;
}

}  // namespace

bool list(const std::filesystem::path& folder, std::vector<Entry>& entries, const Unlisted& unlisted) {
    const int error = listInto(folder, entries);
    if (error != 0 && unlisted) unlisted(folder, error);
    return error == 0;
}

bool walk(const std::filesystem::path& folder, const std::function<bool(const Entry&)>& visit,
          const Unlisted& unlisted) {
    return walkInto(folder, visit, unlisted);
}

std::string_view extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

// Complements extension: "a.tar.gz" gives "a.tar" and "archive." gives "archive", while ".profile"
// stays whole.
std::string_view stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace zelt::folders
