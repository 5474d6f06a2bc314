#pragma once

// The vaccinations tab's rules: its read, the families and their order, and its texts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Vaccination.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zeltara::clinical {

// What one load of the tab reads.
struct VaccinationsData {
    std::vector<zelt::Clinical::Vaccination> items;  // newest first
    std::int64_t lockedCertificates = 0;
    bool operator==(const VaccinationsData&) const = default;
};
// The count of unread protected certificates from e-mail (0 when its query fails), then the list.
VaccinationsData loadVaccinations(zelt::Database& db, zelt::ReadFailures* failures = nullptr);

// The entries of one vaccine family, in list order.
struct VaccineFamily {
    std::string family;
    std::vector<const zelt::Clinical::Vaccination*> entries;
    std::string latest;  // the greatest date text of its entries
};
// The families, latest date first; equal latest dates by family name.
std::vector<VaccineFamily> families(const std::vector<zelt::Clinical::Vaccination>& items);

// "3 recorded as given · 1 planned or due, with no record of the dose".
std::string vaccinationCounts(const std::vector<zelt::Clinical::Vaccination>& items);
// The notice about unread protected certificates; none below one.
std::optional<std::string> lockedNotice(std::int64_t count);
// "2 given" for a family's header.
std::string familyGivenText(const VaccineFamily& family);
// The titles of an entry's sources, each once, in order of first appearance, joined by " · ".
std::string sourceTitles(const zelt::Clinical::Vaccination& entry);
std::string vaccinationAccessibility(const zelt::Clinical::Vaccination& entry);

inline constexpr const char* vaccinationsExplanation =
    "Built from vaccination entries, certificates and appointment e-mails in your documents. An appointment is "
    "listed as given only when a document says the dose was administered.";

}  // namespace zeltara::clinical
