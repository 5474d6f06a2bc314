#pragma once

#include <filesystem>
#include <string>

namespace zelt::test {

// What a file holds, short enough for a failure's message: "absent", or its size and the
// SHA-256 of its bytes.
std::string fileDigest(const std::filesystem::path& file);

}  // namespace zelt::test
