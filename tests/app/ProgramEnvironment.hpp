#pragma once

// The environment of the program itself (ZELT_ZELTARA_PROGRAM) when a test starts it.

#include <QProcessEnvironment>

#include <filesystem>

namespace zeltara::test {

// The test's own environment, offscreen, with the Medical folder `root` and settings, runtime
// and temporary folders of the program's own under `home`, which are made here.
QProcessEnvironment programEnvironment(const std::filesystem::path& root, const std::filesystem::path& home);

}  // namespace zeltara::test
