#pragma once

// Libraries for the tests of the commands that read a library unattended: copies of the
// sample library, and what the library's data folder holds, to tell that a run wrote nothing.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ZeltCore/library/LibraryLock.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// A copy of the sample library in `dir` / `name` / "Medical"; empty where the build made none
// (ZELT_SAMPLE_LIBRARY).
std::filesystem::path copyOfTheSampleLibrary(const zelt::test::TempDir& dir, const std::string& name);

// Every file of the library's data folder with its last change, but the lock's.
std::map<std::string, std::filesystem::file_time_type> dataFiles(const std::filesystem::path& root);

// While it lives, a run on the library at `root` may only read it: another Zelt has it open (a
// running Zelt, as its lock held shared stands for it), or its data folder cannot be written (a
// read-only library, for a run that does not read past modes).
class OnlyToRead final {
public:
    enum class Because { anotherZelt, readOnly };
    OnlyToRead(const std::filesystem::path& root, Because because);

    // Whether the running Zelt's lock is held (always true for a read-only library).
    bool held() const { return held_; }

private:
    std::optional<zelt::LibraryLock> runningZelt_;
    std::optional<zelt::test::ModeForScope> notWritable_;
    bool held_ = true;
};

}  // namespace zeltara::test
