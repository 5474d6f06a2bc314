#pragma once

// Word helpers of the clinical builders; the general text pieces come from util/Strings.

#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/util/Strings.hpp"

namespace zelt::Clinical::detail {

using text::allCodePoints;
using text::contains;
using text::isLetter;
using text::isNumber;
using text::join;
using text::replaceAll;
using text::split;
using text::splitRuns;
using text::trimCharacters;
using text::upperFirst;

// Words made of letters and numbers.
std::vector<std::string> words(std::string_view text);

bool beginsWithNumber(std::string_view text);

// The first run of number characters read as a decimal integer; 0 when it is no
// decimal integer (or there is none).
long long firstNumberRun(std::string_view text);

}  // namespace zelt::Clinical::detail
