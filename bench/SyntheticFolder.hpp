#pragma once

// A temporary Medical folder holding the synthetic documents, indexed, for the benchmarks that
// read a library; removed with the object.

#include <filesystem>
#include <memory>
#include <string_view>

#include "ZeltCore/library/Library.hpp"
#include "bench/SyntheticLibrary.hpp"

namespace zelt::bench {

class SyntheticFolder final {
public:
    // `name` goes into the temporary folder's name ("zelt-<name>-bench-...").
    SyntheticFolder(std::string_view name, const SyntheticOptions& options);
    ~SyntheticFolder();
    SyntheticFolder(const SyntheticFolder&) = delete;
    SyntheticFolder& operator=(const SyntheticFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    Library& library() const { return *library_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<Library> library_;
};

}  // namespace zelt::bench
