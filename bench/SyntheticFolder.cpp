/*
 * Makes a temporary folder with a synthetic library in it, filled and indexed on construction, and
 * removes it on destruction.
 */
#include "bench/SyntheticFolder.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zelt::bench {

SyntheticFolder::SyntheticFolder(std::string_view name, const SyntheticOptions& options) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("zelt-" + std::string(name) + "-bench-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    library_ = std::make_unique<Library>(LibraryPaths(root_), false);
    writeSyntheticLibrary(*library_, options);
    library_->rebuildIndex([] {});  // no files beside the records: the closing scan is left out
}

SyntheticFolder::~SyntheticFolder() {
    // The library is destroyed before its folder is deleted; removal errors are dropped, since an
    // exception leaving a destructor would end the program.
    library_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace zelt::bench
