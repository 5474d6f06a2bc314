#pragma once

// The fixed keyword lists of the classification, each compiled once into one case-insensitive
// expression with Unicode word boundaries. An entry ending in "$" matches only as a whole
// word; any other entry matches every word that begins with it.

#include "ZeltCore/util/Text.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::MailImport {

const text::Regex& medical();
const text::Regex& legal();
const text::Regex& financial();
const text::Regex& otherPerson();
// Names of logos, icons, signature images and the like (anchored at the start of the name).
const text::Regex& decorativeName();

// One expression for a list of entries (none of them empty); a match is that of the first entry,
// in list order, that matches at the place.
text::Regex keywordRegex(std::span<const std::string_view> entries);

// The distinct matches of the expression in the text, lower-cased, in order of first appearance.
std::vector<std::string> matches(const text::Regex& expression, std::string_view text);

// The text escaped so that it matches literally in an ICU pattern.
std::string escapeForRegex(std::string_view text);

}  // namespace zelt::MailImport
