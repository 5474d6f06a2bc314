#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt::DataQuality {

// One thing in the index that is likely wrong or missing.
struct Finding {
    std::string id;  // unique within the report
    std::string title;
    std::string detail;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;
    std::optional<std::string> metric;  // the measurement (observation name) to open

    bool operator==(const Finding&) const = default;
};

}  // namespace zelt::DataQuality
