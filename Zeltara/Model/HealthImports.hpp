#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/util/Progress.hpp"

namespace zelt {
class Library;
}

namespace zeltara {

// What the model needs of the Apple Health importer: finding the exports in the Medical folder
// and importing one. Calls come from background threads; an import gets the open library's
// writing library, the check its read-only one.
class HealthImports {
public:
    virtual ~HealthImports() = default;

    // Every "export.zip" of the Medical folder, in the order found.
    virtual std::vector<std::filesystem::path> findExports(zelt::Library& library) = 0;
    // The exports that match no earlier import.
    virtual std::vector<std::filesystem::path> pendingExports(zelt::Library& library) = 0;
    // Imports one export; returns the result's description line. Throws on failure, and
    // zelt::Cancelled on a Stop. The progress steps' texts are the lines the user sees.
    virtual std::string run(zelt::Library& library, const std::filesystem::path& archive, bool full,
                            const zelt::Progress& progress, std::stop_token stop) = 0;
};

}  // namespace zeltara
