#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zeltara::clinical {

// One mention listed in the detail, with the page it comes from.
struct MentionRow {
    std::int64_t id = 0;  // the condition mention's id, or the position in the query's result
    std::optional<std::string> date;
    std::string info;
    std::optional<std::string> onset;
    std::string title;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;

    bool operator==(const MentionRow&) const = default;
};

}  // namespace zeltara::clinical
