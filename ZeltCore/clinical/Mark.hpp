#pragma once

#include <string>

namespace zelt::Clinical {

// One dated mention of a medication.
struct Mark {
    std::string date;
    std::string status;
    bool taking = false;  // the mention records the medication as taken

    bool operator==(const Mark&) const = default;
};

}  // namespace zelt::Clinical
