#pragma once

#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {
class Database;
}

namespace zelt::ImagingReads {

// The indexed imaging studies, newest study date first. A row whose stored JSON is missing or
// does not decode is left out, and `unreadableStudy` of its folder goes to `failures`. Throws
// DatabaseError when the statement fails.
std::vector<ImagingStudy> studies(Database& db, ReadFailures* failures);

// What is said of a study row left out: the study's folder, in the library.
std::string unreadableStudy(const std::string& path);

}  // namespace zelt::ImagingReads
