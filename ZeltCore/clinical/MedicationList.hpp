#pragma once

#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/Medication.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// Every extracted medication (except in documents about another person) grouped by drug,
// in the order of each group's newest mention. Never fails: a failing query gives an
// empty list.
std::vector<Medication> medications(Database& db, Date today);

}  // namespace zelt::Clinical
