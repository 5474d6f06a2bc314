#include "ZeltCore/library/FolderWalk.hpp"

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace zelt::folders {

namespace {

bool isRealFolder(const std::filesystem::path& folder, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat status {};
    const auto path = folder / entry.d_name;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void walkInto(const std::filesystem::path& folder, const std::function<bool(const Entry&)>& visit) {
    std::vector<Entry> entries;
    if (!list(folder, entries)) return;
    for (const Entry& entry : entries) {
        if (visit(entry) && entry.isFolder) walkInto(entry.path, visit);
    }
}

}  // namespace

bool list(const std::filesystem::path& folder, std::vector<Entry>& entries) {
    entries.clear();
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(folder.c_str()), ::closedir);
    if (!handle) return false;
    while (const dirent* entry = ::readdir(handle.get())) {
        if (entry->d_name[0] == '.') continue;
        entries.push_back(Entry{folder / entry->d_name, entry->d_name, isRealFolder(folder, *entry)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

bool walk(const std::filesystem::path& folder, const std::function<bool(const Entry&)>& visit) {
    std::vector<Entry> entries;
    if (!list(folder, entries)) return false;
    for (const Entry& entry : entries) {
        if (visit(entry) && entry.isFolder) walkInto(entry.path, visit);
    }
    return true;
}

std::string_view extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string_view stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace zelt::folders
