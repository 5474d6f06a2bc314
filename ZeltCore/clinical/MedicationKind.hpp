#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt::Clinical {

enum class MedicationKind { medication, supply, vaccine, supplement, unspecified };

// The raw value: the case name.
std::string_view rawValue(MedicationKind kind);
// Nothing for any text that is not a case name.
std::optional<MedicationKind> medicationKind(std::string_view rawValue);

}  // namespace zelt::Clinical
