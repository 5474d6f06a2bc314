/*
 * Converts numbers to text and back through std::to_chars and std::from_chars, which ignore the
 * locale. The floating-point writers share the non-finite spellings of the shortest form, and
 * fixed notation rounds first and formats afterwards. The parsers accept a text only if it is
 * consumed to its end.
 */
#include "ZeltCore/util/Numbers.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zelt::numbers {

std::string shortest(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const double magnitude = std::fabs(value);
    // 1e15 is written out in full, 1e16 becomes "1e+16" and 0.00001 becomes "1e-05". Zero is
    // exempt, or it would fall below the lower limit and read "0e+00".
    const bool exponent = magnitude != 0 && (magnitude >= 1e16 || magnitude < 1e-4);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string shortestTrimmed(double value) {
    std::string text = shortest(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    // Negative zero arrives as "-0.0" and has just lost its ".0".
    if (text == "-0") text = "0";
    return text;
}

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return shortest(value);
    // to_chars alone rounds an exact tie to even: 2.5 with no decimals would give "2", not "3".
    const double rounded = roundHalfAway(value, decimals);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // "-0.0" after rounding a tiny negative value reads as zero.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string integer(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const bool plus = text.front() == '+';
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    std::string_view digits = plus ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    if (digits.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflow sets ec; trailing characters, as in "12a", leave ptr short of the end.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    // from_chars accepts a lone "-" only with digits after it; "+-5" is refused above.
    if (plus && digits.front() == '-') return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    if (body.front() == '+') {
        body.remove_prefix(1);
        if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
    }
    double value = 0;
    // The general format also reads "inf" and "nan", so the non-finite texts written above parse
    // back.
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // For 0.125 and two decimals: 12.5 rounds to 13, giving 0.13; -0.125 gives -0.13.
    return std::round(value * scale) / scale;
}

}  // namespace zelt::numbers
