#include "Zeltara/Measurements/MetricFamily.hpp"

#include "Zeltara/Measurements/Strings.hpp"

namespace zeltara::MetricFamily {

std::optional<std::string> of(std::string_view name) {
    const std::string n = strings::lowered(name);
    if (strings::contains(n, "glucose") && !strings::contains(n, "urine")) return std::string(glucose);
    return std::nullopt;
}

}  // namespace zeltara::MetricFamily
