/*
 * Gives the command tests a library to run on, a snapshot of its data folder to compare before and
 * after a run, and a guard that holds the library in a state where a run may only read it.
 */
#include "tests/app/CommandLibraries.hpp"

#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

fs::path copyOfTheSampleLibrary(const zelt::test::TempDir& dir, const std::string& name) {
#ifdef ZELT_SAMPLE_LIBRARY
    const fs::path root = dir / name / "Medical";
    fs::create_directories(root.parent_path());
    fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
    return root;
#else
    (void)dir;
    (void)name;
    return {};
#endif
}

std::map<std::string, fs::file_time_type> dataFiles(const fs::path& root) {
    std::map<std::string, fs::file_time_type> files;
    // Folders are listed too, so a file created and deleted again in a subfolder still shows in
    // that subfolder's time.
    for (const auto& entry : fs::recursive_directory_iterator(zelt::LibraryPaths(root).dataDir())) {
        if (entry.path().filename() != zelt::LibraryLock::fileName)
            files[entry.path().string()] = entry.last_write_time();
    }
    return files;
}

OnlyToRead::OnlyToRead(const fs::path& root, Because because) {
    const zelt::LibraryPaths paths(root);
    if (because == Because::readOnly) {
        // Mode 0555: the execute bits stay so that the folder can still be entered.
        notWritable_.emplace(paths.dataDir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
        return;
    }
    runningZelt_ = zelt::LibraryLock::open(paths);
    held_ = runningZelt_.has_value();
    if (runningZelt_) runningZelt_->share();
}

}  // namespace zeltara::test
