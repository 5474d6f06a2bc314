#pragma once

#include <optional>
#include <string>

namespace zelt::UnitNormalizer {

struct Normalized {
    double value = 0;
    std::string unit;
    bool operator==(const Normalized&) const = default;
};

// The display spelling of a unit key ("mmol/l" → "mmol/L"), or nothing.
std::optional<std::string> spelling(const std::string& key);

// One display name for analytes written many ways (cell counts, red-cell indices, eGFR).
std::string canonicalName(const std::string& name, const std::optional<std::string>& original,
                          const std::optional<std::string>& unit);

// The value in its analyte's canonical unit, or nothing when no rule applies and
// there is no unit (or no value).
std::optional<Normalized> normalize(const std::string& name, std::optional<double> value,
                                    const std::optional<std::string>& unit);

// A reference-range bound converted like the observation's own value `like`.
std::optional<double> normalizeBound(const std::string& name, double bound, const std::optional<std::string>& unit,
                                     std::optional<double> like);

}  // namespace zelt::UnitNormalizer
