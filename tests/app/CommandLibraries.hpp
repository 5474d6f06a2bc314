#pragma once

// Libraries for the tests of the commands that read a library unattended: copies of the
// sample library, and what the library's data folder holds, to tell that a run wrote nothing.

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// A copy of the sample library in `dir` / `name` / "Medical"; empty where the build made none
// (ZELT_SAMPLE_LIBRARY).
std::filesystem::path copyOfTheSampleLibrary(const zelt::test::TempDir& dir, const std::string& name);

// Every file of the library's data folder with its last change, but the lock's.
std::map<std::string, std::filesystem::file_time_type> dataFiles(const std::filesystem::path& root);

}  // namespace zeltara::test
