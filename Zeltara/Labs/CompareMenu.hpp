#pragma once

// The Compare menu of the detail pane as data: its label, whether "Stop Comparing" leads it,
// the suggested measurements and one submenu per category. Plain functions.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/LabCategory.hpp"

namespace zeltara::labs {

// The measurements suggested for comparison with a measurement, in order (exact names).
const std::map<std::string, std::vector<std::string>, std::less<>>& suggestedPairs();

struct CompareSubmenu {
    LabCategory category;
    std::vector<std::string> names;
    bool operator==(const CompareSubmenu&) const = default;
};

struct CompareMenuContent {
    std::string label;             // "Compare" or "vs " and the compared name
    bool stopComparing = false;    // "Stop Comparing" and a divider come first
    std::vector<std::string> suggested;
    std::vector<CompareSubmenu> categories;
    bool operator==(const CompareMenuContent&) const = default;
};

// Candidates are the rows without an Apple Health record, with more than one numeric value,
// other than `selected`; the urine and other categories get no submenu.
CompareMenuContent compareMenu(const std::vector<Analyte>& analytes, const std::string& selected,
                               const std::optional<std::string>& compareMetric);

}  // namespace zeltara::labs
