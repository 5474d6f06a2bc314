#pragma once

#include <optional>
#include <string>

namespace zelt::UnitKey {

// A comparison key for a unit spelling: "×10⁹/L", "K/uL" and "10e9/l" all give "10^9/l".
// Empty for no unit.
std::string of(const std::optional<std::string>& unit);

}  // namespace zelt::UnitKey
