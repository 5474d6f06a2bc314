#pragma once

#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"

namespace zelt {
class Database;
}

namespace zelt::ImagingReads {

// The indexed imaging studies, newest study date first; a row whose stored JSON is missing or
// does not decode is skipped. Throws DatabaseError when the statement fails.
std::vector<ImagingStudy> studies(Database& db);

}  // namespace zelt::ImagingReads
