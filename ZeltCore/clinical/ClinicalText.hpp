#pragma once

// Small text helpers of the clinical builders: word splitting by Unicode character
// class, plain literal cuts and code-point ordering.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::Clinical::detail {

// Unicode letters (combining marks continue a letter) and characters of a numeric category.
bool isLetter(char32_t c);
bool isNumber(char32_t c);

// The runs of code points for which `keep` holds, in order; empty runs are dropped.
std::vector<std::string> splitRuns(std::string_view text, const std::function<bool(char32_t)>& keep);
// Words made of letters and numbers.
std::vector<std::string> words(std::string_view text);

// Every code point of the text satisfies `test`.
bool allCodePoints(std::string_view text, const std::function<bool(char32_t)>& test);
bool beginsWithNumber(std::string_view text);

// The first run of number characters read as a decimal integer; 0 when it is no
// decimal integer (or there is none).
long long firstNumberRun(std::string_view text);

// Pieces between separators, empty pieces dropped.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceAll(std::string text, std::string_view from, std::string_view to);
// Trims any of the given ASCII characters from both ends.
std::string trimCharacters(std::string_view text, std::string_view characters);
bool contains(std::string_view text, std::string_view part);

// The first user-perceived character upper-cased, the rest unchanged.
std::string upperFirst(std::string_view text);

// Order of texts by code points after canonical composition.
bool textLess(std::string_view a, std::string_view b);
bool textEqual(std::string_view a, std::string_view b);

}  // namespace zelt::Clinical::detail
