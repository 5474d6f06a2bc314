/*
 * Rounds a stored value to suit its unit and joins the two into display text.
 */
#include "Zeltara/Health/HealthValues.hpp"

#include <cmath>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::activity {
namespace {

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    // Needed when the unit is shown as empty text: "72 " becomes "72".
    return text.substr(first);
}

}  // namespace

double displayRounded(double value, std::string_view unit) {
    if (const auto decimals = Fmt::unitDecimals(unit)) return zelt::numbers::roundHalfAway(value, *decimals);
    // The limit is tested before rounding, so 123.4 gives 123 and 99.96 takes the one-decimal
    // branch to 100.
    return std::fabs(value) >= 100 ? std::round(value) : std::round(value * 10) / 10;
}

std::string latestValueText(double value, const std::optional<std::string>& unit, std::string_view type,
                            bool singular) {
    std::string shown = Fmt::unit(unit, type);
    const double rounded = displayRounded(value, shown);
    // Compares the rounded value, so 1.2 steps, rounded to 1, reads "1 step".
    if (singular && rounded == 1 && (shown == "steps" || shown == "flights")) shown.pop_back();
    return trimmed(Fmt::number(rounded) + " " + shown);
}

}  // namespace zeltara::activity
