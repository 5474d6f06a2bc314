#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::Clinical {

// The diagnoses of all documents (except those about another person) grouped into
// conditions, in display order. Never fails: a failing query gives an empty list and adds its
// message to `failures` when given.
std::vector<Condition> conditions(Database& db, Date today, ReadFailures* failures = nullptr);

// The comparison words of one extracted condition name.
std::set<std::string> tokens(std::string_view name);

// The body region a text names ("Left shoulder", "Kidneys", ...), or nothing.
std::optional<std::string> region(std::string_view text);

// An extracted ICD-10 code cleaned for comparison: "e119!" gives "E11.9".
std::optional<std::string> clean(const std::optional<std::string>& code);

}  // namespace zelt::Clinical
