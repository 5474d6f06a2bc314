#pragma once

#include <cstdint>
#include <string>

namespace zelt {

// One tag in use and the number of documents that carry it.
struct TagCount {
    std::string name;
    std::int64_t count = 0;

    bool operator==(const TagCount&) const = default;
};

}  // namespace zelt
