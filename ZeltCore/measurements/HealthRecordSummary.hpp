#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt {

// How many Apple Health records of one kind (ECG recordings, heart notifications) the index
// holds, the newest one's time and, for ECG recordings, the newest classification.
struct HealthRecordSummary {
    std::int64_t count = 0;
    std::optional<std::string> last;
    std::optional<std::string> classification;

    bool operator==(const HealthRecordSummary&) const = default;
};

}  // namespace zelt
