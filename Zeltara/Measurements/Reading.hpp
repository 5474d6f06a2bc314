#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"

namespace zeltara {

// A document page that reports a reading.
struct ReadingLink {
    std::string title;
    std::string docID;
    std::optional<std::int64_t> page;

    bool operator==(const ReadingLink&) const = default;
};

// One row of the readings table.
struct Reading {
    std::int64_t id = 0;
    zelt::Date date;
    std::string dateText;
    std::string iso;
    std::string timeText;
    std::optional<double> value;
    std::optional<double> secondary;
    std::string valueText;
    std::string unit;
    std::string series;  // "Documents" or "Apple Health"
    std::string source;
    std::vector<ReadingLink> links;
    std::string context;
    std::optional<std::string> flag;
    std::string refRange;
    std::optional<double> low;
    std::optional<double> high;
    std::optional<std::int64_t> count;

    bool operator==(const Reading&) const = default;
};

}  // namespace zeltara
