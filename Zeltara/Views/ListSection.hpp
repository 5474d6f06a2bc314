#pragma once

#include <string>
#include <vector>

namespace zeltara {

// One section of a sectioned list as a screen hands it over: plain data, no widgets. The rows
// themselves are drawn on demand by the screen's painter from its own data; the list keeps
// only their ids.
struct ListSection {
    std::string key;                  // stable across reloads: folding and headers are keyed by it
    std::string title;                // what the standard header shows and reads out
    std::vector<std::string> rowIds;  // stable row ids, unique in the whole list
    bool foldable = true;             // false: shown unfolded whatever its stored fold state

    bool operator==(const ListSection&) const = default;
};

}  // namespace zeltara
