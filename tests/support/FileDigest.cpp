/*
 * Reduces files to short texts of size and hash, so that two states of a folder can be compared as
 * maps.
 */
#include "tests/support/FileDigest.hpp"

#include <system_error>
#include <vector>

#include "ZeltCore/library/FileHashing.hpp"

namespace zelt::test {

std::string fileDigest(const std::filesystem::path& file) {
    std::error_code error;
    // With the error code, a path that cannot be looked up gives "absent" instead of throwing; a
    // folder gives it too.
    if (!std::filesystem::is_regular_file(file, error)) return "absent";
    std::vector<unsigned char> buffer(hashing::chunkSize);
    return std::to_string(std::filesystem::file_size(file)) + " bytes, " + hashing::sha256(file, buffer.data());
}

std::map<std::string, std::string> folderDigests(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Subfolders are neither listed nor entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = fileDigest(entry.path());
    return files;
}

}  // namespace zelt::test
