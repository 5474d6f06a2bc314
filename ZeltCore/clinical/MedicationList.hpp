#pragma once

#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// Every extracted medication (except in documents about another person) grouped by drug,
// in the order of each group's newest mention. Never fails: a failing query gives an
// empty list and adds its message to `failures` when given.
std::vector<Medication> medications(Database& db, Date today, ReadFailures* failures = nullptr);

}  // namespace zelt::Clinical
