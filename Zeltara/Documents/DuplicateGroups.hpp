#pragma once

// The rules of the likely-duplicates sheet that need no widgets: group keys, the groups still
// shown after some were marked "Not Duplicates", and the caption under each title.

#include <set>
#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

struct DuplicateGroups final {
    DuplicateGroups() = delete;

    using Group = std::vector<std::string>;

    // The group's ids joined in their order with nothing between them.
    static std::string key(const Group& group);
    // The groups, in order, whose key is not in `skipped`.
    static std::vector<Group> visible(const std::vector<Group>& groups, const std::set<std::string>& skipped);
    // "scan.pdf · 2 pages"; " pages" stays plural for every count.
    static std::string caption(const DocRow& row);
};

}  // namespace zeltara
