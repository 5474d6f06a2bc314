/*
 * Converts between MedicationKind and its text through one table searched in both directions, so a
 * new enumerator also needs a pair here.
 */
#include "ZeltCore/clinical/MedicationKind.hpp"

namespace zelt::Clinical {
namespace {

constexpr std::pair<MedicationKind, std::string_view> names[] = {
    {MedicationKind::medication, "medication"}, {MedicationKind::supply, "supply"},
    {MedicationKind::vaccine, "vaccine"},       {MedicationKind::supplement, "supplement"},
    {MedicationKind::unspecified, "unspecified"},
};

}  // namespace

std::string_view rawValue(MedicationKind kind) {
    for (const auto& [candidate, name] : names) {
        if (candidate == kind) return name;
    }
    // Reached only for a value without a pair in the table.
    return "unspecified";
}

std::optional<MedicationKind> medicationKind(std::string_view rawValue) {
    for (const auto& [kind, name] : names) {
        // The match is exact, so "Vaccine" gives nothing.
        if (name == rawValue) return kind;
    }
    return std::nullopt;
}

}  // namespace zelt::Clinical
