#pragma once

#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQualityFinding.hpp"

namespace zelt::DataQuality {

// One section of the data-quality review.
struct Section {
    std::string id;
    std::string title;
    std::string icon;  // system symbol name
    std::string explanation;
    std::vector<Finding> findings;

    bool operator==(const Section&) const = default;
};

}  // namespace zelt::DataQuality
