#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/library/FolderWalk.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

class Database;
class LibraryPaths;

// The imaging study index: one row per radiology disc copied into the Medical folder.
//
// Threads: reads the folder and writes through the connection it is given, on the caller's
// thread; as shared as that connection (Database serialises every call).
class ImagingIndex final {
public:
    ImagingIndex(const LibraryPaths& paths, Database& db);
    ImagingIndex(const ImagingIndex&) = delete;
    ImagingIndex& operator=(const ImagingIndex&) = delete;

    // The top-level folders (relative paths, plain text order) holding a radiology disc: a
    // DICOMDIR in the folder or at most three folders below it. Never throws.
    std::vector<std::string> findImagingRoots() const { return findImagingRoots(paths_); }
    // The same from the folder alone, for a library whose database cannot be opened.
    static std::vector<std::string> findImagingRoots(const LibraryPaths& paths);
    // Builds one study per root (one progress step each) and replaces the whole
    // imaging_studies table in one transaction; returns the number of studies. A folder of a
    // disc that cannot be listed is left out of its study and told to `unlisted`, once. Throws
    // DatabaseError, or Cancelled on Stop before the table is touched, leaving it as it was.
    std::int64_t refreshImaging(const std::vector<std::string>& roots, const Progress& progress = {},
                                std::stop_token stop = {}, const folders::Unlisted& unlisted = {});
    // Newest study date first, undated last; rows that do not decode are left out. A failed
    // query reads as no studies on purpose (the visit summary is made without them), and its
    // message goes to `failures` when the caller gives one.
    std::vector<ImagingStudy> imagingStudies(ReadFailures* failures = nullptr);

private:
    const LibraryPaths& paths_;
    Database& db_;
};

}  // namespace zelt
