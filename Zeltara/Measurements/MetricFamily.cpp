/*
 * Assigns names to the glucose family by lowercase substring, so "Fasting Glucose" gives "Glucose"
 * while "Urine glucose" gives none.
 */
#include "Zeltara/Measurements/MetricFamily.hpp"

#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zeltara::MetricFamily {

std::optional<std::string> of(std::string_view name) {
    const std::string n = zelt::text::lowerComposed(name);
    if (zelt::text::contains(n, "glucose") && !zelt::text::contains(n, "urine")) return std::string(glucose);
    return std::nullopt;
}

}  // namespace zeltara::MetricFamily
