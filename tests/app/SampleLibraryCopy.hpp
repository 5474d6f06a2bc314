#pragma once

// The shipped sample library copied for a test of the program, which may change it.

#include <filesystem>
#include <string>

#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// A copy of the sample library in `dir` / `name` / "Medical"; an empty path in a build without
// the sample library.
std::filesystem::path copyOfTheSampleLibrary(const zelt::test::TempDir& dir, const std::string& name);

}  // namespace zeltara::test
