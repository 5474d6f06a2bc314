#pragma once

// Sample rows for the gallery's picture of the sectioned list: results grouped by category, as
// the Labs list groups them, drawn by a small painter. Invented values, the same on every run.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Views/ListSection.hpp"
#include "Zeltara/Views/SectionedListPainter.hpp"

namespace zeltara::samples {

struct SampleResult {
    std::string name;
    int count = 0;
    std::string last;  // the date as the row writes it
    std::optional<std::string> flag;
    bool health = false;
    std::vector<double> spark;
    std::string latest;
};

struct SampleList {
    std::vector<std::vector<SampleResult>> rows;  // by section
    std::vector<ListSection> sections;
};

SampleList resultList();

// Draws a result as the Labs list does: name and flag over count and date, a sparkline and
// the latest value with equal-width digits.
std::unique_ptr<SectionedListPainter> resultPainter(std::shared_ptr<const SampleList> list);

}  // namespace zeltara::samples
