#pragma once

// What the tests of a damaged library's backup look at: a copy of the sample library to damage,
// and whether a backup holds the library's files as they are.

#include <filesystem>
#include <string>
#include <vector>

namespace zeltara::test {

// Copies the sample library into the folder `root`; false where the build has none.
bool copyTheSampleLibrary(const std::filesystem::path& root);

// The files of the Medical folder `root` that the backup `file` lacks or holds otherwise than
// they are there: the folder's own files and the database with its companions, byte for byte
// (Zelt's other files, which a run may write, are not compared).
std::vector<std::string> notHeldAsTheyAre(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace zeltara::test
