#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::health {

// One future row of health_samples. The texts that repeat from row to row (type, source,
// category value, unit) are views of the run's text pool (ImportState::intern), which outlives
// the rows: an export can hold millions of rows, and most of their bytes are these repeats.
struct SampleRow {
    std::int64_t key = 0;  // fingerprint of the record's texts as exported
    std::string_view type;
    std::string_view source;
    std::string start;                     // ISO
    std::string end;                       // ISO; the start when the record has no end
    std::optional<double> value;           // normalised number of a quantity record
    std::optional<std::string_view> text;  // the value of a category record
    std::string_view unit;                 // normalised; empty for a category record
    std::map<std::string, std::string> metadata;

    bool operator==(const SampleRow&) const = default;
};

}  // namespace zelt::health
