#pragma once

#include <string_view>

#include "ZeltCore/util/EnumText.hpp"

namespace zelt {

// What kind of file a record's document is, stored as its raw text ("pdf", "image", "text",
// "csv", "office", "unsupported"); it decides how the pages are prepared.
enum class FileType { pdf, image, text, csv, office, unsupported };

std::string_view toString(FileType type);
template <>
std::optional<FileType> parse<FileType>(std::string_view text);

}  // namespace zelt
