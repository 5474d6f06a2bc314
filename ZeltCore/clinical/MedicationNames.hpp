#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::Clinical {

// A medication name reduced to what identifies it.
struct ParsedMedName {
    std::string base;  // identifying words, or two single words joined by "/"; may be empty
    std::optional<std::string> generic;  // stated in parentheses
    std::string display;  // the name as written, cut at its first remark

    bool operator==(const ParsedMedName&) const = default;
};

ParsedMedName parseMedName(std::string_view name);

// The identifying words of a text, lower-cased, in order: numbers with their units,
// dosage forms and (unless nothing else is left) salts are dropped.
std::vector<std::string> identifyingWords(std::string_view text);

}  // namespace zelt::Clinical
