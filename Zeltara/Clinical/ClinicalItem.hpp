#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeltara::clinical {

// One row of the conditions, medications or procedures list.
struct ClinicalItem {
    std::string id;  // the condition's or medication's id; the name for a procedure
    std::string name;
    std::string detail;  // a medication's dose text
    std::optional<std::string> icd10;
    std::string status;  // at the latest mention; empty for procedures
    std::optional<std::string> first;
    std::optional<std::string> last;
    std::int64_t mentions = 0;
    std::vector<std::string> names;  // every wording merged into the row: what its mentions are found by
    bool active = false;
    std::string group;
    std::optional<std::string> note;
    std::optional<std::string> onset;  // conditions only
    bool isCondition = false;

    bool operator==(const ClinicalItem&) const = default;
};

}  // namespace zeltara::clinical
