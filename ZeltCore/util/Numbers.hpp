#pragma once

// Locale-free number text. Qt calls setlocale(), so printf-style formatting could
// write "3,5" into files and SQL; everything here goes through <charconv>.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::numbers {

// The shortest text that reads back as the same double. An integral value keeps
// ".0" ("7.0"); very large and very small magnitudes use exponent form ("1e+20").
// Non-finite values are "inf", "-inf" and "nan".
std::string shortest(double value);

// Like `shortest`, but an integral value has no fraction ("7").
std::string shortestTrimmed(double value);

// Fixed notation with exactly `decimals` digits after the point, rounded half away from zero.
std::string fixed(double value, int decimals);

std::string integer(std::int64_t value);

// The whole text as a base-10 integer: an optional single sign, then ASCII digits.
// Anything else, or a value beyond 64 bits, gives nothing.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The whole text as a floating-point number in C-locale form (decimal or exponent,
// optional sign, no surrounding white space). Anything else gives nothing.
std::optional<double> parseDouble(std::string_view text);

// Rounds to `decimals` places, half away from zero.
double roundHalfAway(double value, int decimals);

}  // namespace zelt::numbers
