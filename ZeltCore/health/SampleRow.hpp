#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zelt::health {

// One future row of health_samples.
struct SampleRow {
    std::int64_t key = 0;  // fingerprint of the record's texts as exported
    std::string type;
    std::string source;
    std::string start;                 // ISO
    std::string end;                   // ISO; the start when the record has no end
    std::optional<double> value;       // normalised number of a quantity record
    std::optional<std::string> text;   // the value of a category record
    std::string unit;                  // normalised; empty for a category record
    std::map<std::string, std::string> metadata;

    bool operator==(const SampleRow&) const = default;
};

}  // namespace zelt::health
