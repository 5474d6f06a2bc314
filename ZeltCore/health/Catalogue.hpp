#pragma once

// The health types the importer knows, and the units their values are stored in.

#include <string>
#include <string_view>
#include <unordered_map>

#include "ZeltCore/health/TypeInfo.hpp"

namespace zelt::health {

// The fixed table, built once on first use (thread-safe) and never changed.
const std::unordered_map<std::string, TypeInfo>& catalogue();

// The catalogue's entry, else facts derived from the identifier ("HKCategoryTypeIdentifier
// HighHeartRateEvent" is the category "High heart rate event"). Never fails.
TypeInfo info(std::string_view type);

struct Normalized {
    double value = 0;
    std::string unit;

    bool operator==(const Normalized&) const = default;
};

// The value and unit to store for a reading of `type`. Never fails.
Normalized normalize(std::string_view type, double value, std::string_view unit);

}  // namespace zelt::health
