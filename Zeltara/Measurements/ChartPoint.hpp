#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/UUID.hpp"

namespace zeltara {

// One reading on a chart, or the summary of several readings of one calendar bucket.
struct ChartPoint {
    zelt::uuid::Bytes id = zelt::uuid::randomBytes();
    zelt::Date date;
    double value = 0;
    std::optional<double> low;
    std::optional<double> high;
    std::int64_t count = 1;
    std::string unit;
    std::optional<std::string> flag;
    std::optional<std::string> source;
    std::optional<std::string> docID;
    std::optional<std::int64_t> page;
    std::optional<std::string> refRange;
    std::optional<std::string> original;
    std::optional<zelt::CalendarComponent> bucket;
    std::optional<std::string> time;
    std::optional<std::string> context;

    // The laboratory flagged it: "high", "low" or "abnormal", exactly as stored.
    bool isFlagged() const;

    bool operator==(const ChartPoint&) const = default;
};

}  // namespace zeltara
