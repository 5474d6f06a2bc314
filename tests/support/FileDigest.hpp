#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zelt::test {

// What a file holds, short enough for a failure's message: "absent", or its size and the
// SHA-256 of its bytes.
std::string fileDigest(const std::filesystem::path& file);

// What every regular file directly in `folder` holds (fileDigest), by name: what a step must
// leave as it was (a file it made there shows too).
std::map<std::string, std::string> folderDigests(const std::filesystem::path& folder);

}  // namespace zelt::test
