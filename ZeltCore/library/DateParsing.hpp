#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt::DateParsing {

// An ISO date that is already "YYYY-MM-DD", "YYYY-MM" or "YYYY" (a full date may be
// followed by more text, which is dropped); the year must be 1900–2100.
std::optional<std::string> normalize(std::string_view text);

// A date found in a file name, as "YYYY-MM-DD" or a year alone; the last resort for a
// document's date. Written dates are read in the machine's local time zone.
std::optional<std::string> fromFilename(std::string_view name);

}  // namespace zelt::DateParsing
