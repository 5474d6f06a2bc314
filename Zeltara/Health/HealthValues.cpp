#include "Zeltara/Health/HealthValues.hpp"

#include <cmath>

#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::activity {
namespace {

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

}  // namespace

double displayRounded(double value) {
    return std::fabs(value) >= 100 ? std::round(value) : std::round(value * 10) / 10;
}

std::string latestValueText(double value, const std::optional<std::string>& unit, std::string_view type,
                            bool singular) {
    const double rounded = displayRounded(value);
    std::string shown = Fmt::unit(unit, type);
    if (singular && rounded == 1 && (shown == "steps" || shown == "flights")) shown.pop_back();
    return trimmed(Fmt::number(rounded) + " " + shown);
}

}  // namespace zeltara::activity
