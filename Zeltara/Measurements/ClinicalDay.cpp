/*
 * Reads a stored date by the count of numbers in it, filling a missing month or day with a fixed
 * one.
 */
#include "Zeltara/Measurements/ClinicalDay.hpp"

#include <vector>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Measurements/Strings.hpp"

namespace zeltara::clinical {

std::optional<Date> day(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<long long> numbers;
    for (const std::string& piece : strings::splitNonEmpty(strings::characters(*text, 0, 10), '-')) {
        // A piece that is no integer is left out and later ones move up: "2024-xx-05" yields 2024
        // and 5, read as 15 May 2024.
        if (const auto n = zelt::numbers::parseInteger(piece)) numbers.push_back(*n);
    }
    if (numbers.empty()) return std::nullopt;
    if (numbers.size() == 1) return calendar::localMidnight(numbers[0], 7, 1);
    if (numbers.size() == 2) return calendar::localMidnight(numbers[0], numbers[1], 15);
    return calendar::localMidnight(numbers[0], numbers[1], numbers[2]);
}

}  // namespace zeltara::clinical
