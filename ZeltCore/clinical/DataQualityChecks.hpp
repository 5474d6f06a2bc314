#pragma once

// The individual checks of the data-quality review, one per section. A failing query
// contributes no findings; its message goes to `failures` when the caller keeps them.

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQualityFinding.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::DataQuality::detail {

std::vector<Finding> otherPersonsDocuments(Database& db, ReadFailures* failures);
std::vector<Finding> implausibleValues(Database& db, ReadFailures* failures);
std::vector<Finding> otherUnits(Database& db, ReadFailures* failures);
std::vector<Finding> conflictingResults(Database& db, ReadFailures* failures);
// `today` is "yyyy-MM-dd"; the birth checks run only when a date of birth is recorded.
std::vector<Finding> impossibleDates(Database& db, const std::string& today, ReadFailures* failures);
std::vector<Finding> hardToReadPages(Database& db, ReadFailures* failures);
std::vector<Finding> undatedDocuments(Database& db, ReadFailures* failures);
std::vector<Finding> unreadFiles(Database& db, ReadFailures* failures);
std::vector<Finding> duplicates(Database& db, const std::vector<std::vector<std::string>>& groups,
                                ReadFailures* failures);

}  // namespace zelt::DataQuality::detail
