#pragma once

#include <optional>
#include <string>

#include "Zeltara/Measurements/Analyte.hpp"

namespace zeltara::labs::test {

// A list row as the model's snapshot gives it; the category follows the name.
inline Analyte analyte(std::string name, std::int64_t numericCount = 2, std::int64_t count = 2,
                       std::optional<std::string> flag = std::nullopt, std::optional<std::string> record = std::nullopt) {
    Analyte a;
    a.category = LabCategory::of(name);
    a.name = std::move(name);
    a.numericCount = numericCount;
    a.count = count;
    a.latestFlag = std::move(flag);
    a.record = std::move(record);
    a.last = "2026-11-20";
    a.latestText = "1 mmol/L";
    return a;
}

}  // namespace zeltara::labs::test
