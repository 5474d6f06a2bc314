#pragma once

#include <string>
#include <vector>

#include "ZeltCore/clinical/Source.hpp"

namespace zelt::Clinical {

// One vaccination, given or planned, per vaccine family and date.
struct Vaccination {
    std::string date;
    std::string family;
    std::string detail;
    bool given = true;
    std::vector<Source> sources;

    // date|family|given
    std::string id() const { return date + "|" + family + "|" + (given ? "true" : "false"); }

    bool operator==(const Vaccination&) const = default;
};

}  // namespace zelt::Clinical
