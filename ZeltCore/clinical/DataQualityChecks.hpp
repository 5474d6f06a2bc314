#pragma once

// The individual checks of the data-quality review, one per section.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQualityFinding.hpp"

namespace zelt {
class Database;
}

namespace zelt::DataQuality::detail {

std::vector<Finding> otherPersonsDocuments(Database& db);
std::vector<Finding> implausibleValues(Database& db);
std::vector<Finding> otherUnits(Database& db);
std::vector<Finding> conflictingResults(Database& db);
// `today` is "yyyy-MM-dd"; the birth checks run only when a date of birth is recorded.
std::vector<Finding> impossibleDates(Database& db, const std::string& today);
std::vector<Finding> hardToReadPages(Database& db);
std::vector<Finding> undatedDocuments(Database& db);
std::vector<Finding> unreadFiles(Database& db);
std::vector<Finding> duplicates(Database& db, const std::vector<std::vector<std::string>>& groups);

}  // namespace zelt::DataQuality::detail
