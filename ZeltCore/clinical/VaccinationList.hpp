#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/Vaccination.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// Every vaccination given or planned, newest first. Never fails.
std::vector<Vaccination> vaccinations(Database& db);

// The vaccine family a text names ("COVID-19", "Influenza", ...), or nothing.
std::optional<std::string> vaccineFamily(std::string_view text);

}  // namespace zelt::Clinical
