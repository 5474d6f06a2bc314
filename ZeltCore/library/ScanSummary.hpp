#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/library/UnlistedFolder.hpp"

namespace zelt {

// What one folder scan did.
struct ScanSummary {
    std::int64_t added = 0;           // records created for files seen for the first time
    std::int64_t moved = 0;           // known documents at a new path, and missing ones found again
    std::int64_t missing = 0;         // records newly marked "missing"
    std::int64_t total = 0;           // distinct document ids among the files of this scan
    std::int64_t imagingStudies = 0;  // studies written by the imaging refresh
    std::int64_t reindexed = 0;       // records the index lacked or knew older, indexed again
    // "path: reason" for each file or folder that was passed over: a file that could not be
    // read, a name that is not UTF-8, a folder that could not be listed. In valid UTF-8, for
    // people: a name that is not UTF-8 is shown with replacement characters.
    std::vector<std::string> unreadable;
    // The folders it could not list, among `unreadable` too: their files' records stay as they
    // were, though none of those files can be read now.
    std::vector<UnlistedFolder> unlistedFolders;
    // The records it made anew in place of ones that could not be read, among `unreadable` too
    // (their lines): made as what they were, from the index and the documents' own files.
    std::vector<std::string> madeAnew;

    // "12 documents (1 new, 0 moved/renamed, 2 missing), 1 imaging studies"
    std::string description() const;

    bool operator==(const ScanSummary&) const = default;
};

}  // namespace zelt
