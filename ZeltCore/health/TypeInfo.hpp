#pragma once

#include <optional>
#include <string>

namespace zelt::health {

// What the importer knows of one health type.
struct TypeInfo {
    std::string name;                        // display name
    std::string kind;                        // "discrete" (daily mean), "cumulative" (daily total) or "category"
    std::optional<std::string> measurement;  // "sample", "daily" or none (Labs & Vitals shows only the first two)
    bool raw = true;                         // whether each reading is stored, not only the day's aggregate

    bool operator==(const TypeInfo&) const = default;
};

}  // namespace zelt::health
