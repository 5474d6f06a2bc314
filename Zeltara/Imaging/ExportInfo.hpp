#pragma once

// The "PNG-export.json" a disc export may leave beside its pictures: each picture's pixel size
// and the DICOM window it was exported with. Read only, and bounded: the file comes from a disc.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zeltara::exportinfo {

// The entries by their "file" value (a later one replaces an earlier one).
using Entries = std::map<std::string, std::shared_ptr<const nlohmann::json>>;

// A larger file is not read.
inline constexpr std::uintmax_t maxFileBytes = 8 * 1024 * 1024;

// Nothing for text that is not JSON or not of the expected shape.
Entries parse(const std::string& text);
// "PNG-export.json" in the folder of the first picture (relative paths under `root`); nothing
// when there are no pictures or the file is missing, too large or unreadable.
Entries read(const std::filesystem::path& root, const std::vector<std::string>& files);

// "2048 × 2500 px · DICOM window C 40 / W 400", or empty.
std::string metadataLine(const Entries& entries, const std::string& picturePath);
// What fits of a metadata line: all of it, else its first part, else nothing.
std::string fitted(const std::string& line, const std::function<bool(const std::string&)>& fits);

// A window value truncated toward zero, saturated at the 64-bit range.
std::int64_t truncatedWindow(const nlohmann::json& value);

}  // namespace zeltara::exportinfo
