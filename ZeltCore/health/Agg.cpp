/*
 * Folds readings one at a time into running figures, so that no single reading has to be kept.
 */
#include "ZeltCore/health/Agg.hpp"

#include <algorithm>

namespace zelt::health {

void Agg::add(double value, std::string_view valueUnit, std::string_view source) {
    sum += value;
    min = std::min(value, min);
    max = std::max(max, value);
    ++count;
    if (unit != valueUnit) unit.assign(valueUnit);
    // Looked up by view; a string is built only for a source not met before.
    const auto found = bySource.find(source);
    if (found != bySource.end()) {
        found->second += value;
    } else {
        bySource.emplace(std::string(source), value);
    }
}

}  // namespace zelt::health
