#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace zelt {
class Library;
}

namespace zeltara {

// What the model needs of the Apple Health importer: finding the exports in the Medical folder
// and importing one. Calls come from background threads, each with a library of its own.
class HealthImports {
public:
    using Progress = std::function<void(const std::string& message)>;
    virtual ~HealthImports() = default;

    // Every "export.zip" of the Medical folder, in the order found.
    virtual std::vector<std::filesystem::path> findExports(zelt::Library& library) = 0;
    // The exports that match no earlier import.
    virtual std::vector<std::filesystem::path> pendingExports(zelt::Library& library) = 0;
    // Imports one export; returns the result's description line. Throws on failure.
    virtual std::string run(zelt::Library& library, const std::filesystem::path& archive, bool full,
                            const Progress& progress, std::stop_token stop) = 0;
};

}  // namespace zeltara
