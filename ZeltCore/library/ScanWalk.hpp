#pragma once

// The walk a scan starts with: the files of the Medical folder that may be documents, and what it
// passes over on the way. It opens no file and writes nothing. Stateless; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/UnlistedFolder.hpp"
#include "ZeltCore/store/FileType.hpp"

namespace zelt {

class LibraryPaths;

// A file the walk selected as a possible document.
struct ScanCandidate {
    std::filesystem::path path;
    std::string relative;
    std::string name;
    FileType type;
};

// What the walk found: the files that may be documents, and the folders it could not list.
struct ScanWalk {
    std::vector<ScanCandidate> candidates;
    std::vector<std::string> unlistedFolders;       // relative paths
    std::vector<UnlistedFolder> unlistedBelowRoot;  // the same below the Medical folder, with why
};

// The walk of the Medical folder at `paths`, leaving out the insides of the radiology discs at
// `discRoots` (but for the reports in them); nullopt when the Medical folder cannot be listed. A
// name that is not UTF-8 (Linux names are bytes) cannot be stored in a record as it is: the file
// or folder is passed over, the same way at every scan, as is a folder that cannot be listed;
// each is added to `passedOver` ("path: reason").
std::optional<ScanWalk> walkForScan(const LibraryPaths& paths, const std::vector<std::string>& discRoots,
                                    std::vector<std::string>& passedOver);

// "Private/: permission denied (nothing in it could be listed)", for a folder of the Medical
// folder: the words a backup names the same fault with.
std::string unlistedFolderLine(const std::string& relative, int error);

}  // namespace zelt
