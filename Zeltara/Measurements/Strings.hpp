#pragma once

// Small text helpers shared by the measurement model. Character counts and cuts are in
// user-perceived characters, as the stored texts are user data.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Strings.hpp"

namespace zeltara::strings {

// The text trimmed of white space and line breaks, or none when nothing remains.
std::optional<std::string> nilIfBlank(std::string_view text);

// Trims spaces and tabs only (not line breaks) at both ends.
std::string trimSpacesAndTabs(std::string_view text);

using zelt::text::contains;
bool startsWith(std::string_view text, std::string_view prefix);

using zelt::text::replaceAll;

// The pieces between separators, empty pieces dropped.
std::vector<std::string> splitNonEmpty(std::string_view text, char separator);
// The pieces between separators, empty pieces kept.
std::vector<std::string> splitAll(std::string_view text, char separator);

// `count` characters starting at character `from` (0-based); shorter when the text ends.
std::string characters(std::string_view text, std::size_t from, std::size_t count);

// The text with its first character in upper case.
std::string capitalizedFirst(std::string_view text);

// Lower case in composed form, so that keyword tests also see decomposed accents.
std::string lowered(std::string_view text);

}  // namespace zeltara::strings
