#pragma once

// Small self-contained steps of building an imaging study from a disc folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::imaging {

// A DICOM date of eight characters that form a whole number ("20230105") as
// "YYYY-MM-DD"; nothing for anything else. The parts are not checked as a calendar date.
std::optional<std::string> dicomDate(const std::optional<std::string>& text);

// The text between the first "<title>" and the first "</title>" after it, within the
// file's first 4096 bytes (invalid UTF-8 replaced); nothing when either is missing or
// the file cannot be read.
std::optional<std::string> htmlTitle(const std::filesystem::path& file);

}  // namespace zelt::imaging
