#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/Vaccination.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// Every vaccination given or planned, newest first. Never fails: a failing query gives an
// empty list and adds its message to `failures` when given.
std::vector<Vaccination> vaccinations(Database& db, ReadFailures* failures = nullptr);

// The vaccine family a text names ("COVID-19", "Influenza", ...), or nothing.
std::optional<std::string> vaccineFamily(std::string_view text);

}  // namespace zelt::Clinical
