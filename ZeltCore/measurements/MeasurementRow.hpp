#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelt {

// One row of the `measurements` view (documents, Apple Health, daily averages and hand-kept
// logs in one shape). Every field is absent when the row has NULL there; the list's reads
// fill only the first ten (through `metadata`).
struct MeasurementRow {
    std::optional<std::string> name;
    std::optional<std::string> date;
    std::optional<std::string> at;
    std::optional<double> value;
    std::optional<std::string> valueText;
    std::optional<std::string> unit;
    std::optional<std::string> source;  // "document", "apple_health", "apple_health_daily", "manual_log"
    std::optional<std::string> flag;
    std::optional<std::string> detail;
    std::optional<std::string> metadata;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;
    std::optional<std::string> refRange;
    std::optional<std::string> unitOriginal;
    std::optional<double> valueOriginal;
    std::optional<std::string> docDate;

    bool operator==(const MeasurementRow&) const = default;
};

}  // namespace zelt
