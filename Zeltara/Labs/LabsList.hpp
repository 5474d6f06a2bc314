#pragma once

// The rules of the Labs & Vitals list: which rows a search and the list filter keep, how they
// fall into the ten categories, which categories are folded, and the texts of the headers and
// of the detail side's empty state. Plain functions over the model's analytes.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/LabCategory.hpp"

namespace zeltara::labs {

// The list filter's values and the titles of its menu, in menu order.
struct ListFilterChoice {
    std::string_view value;
    std::string_view title;
};
const std::vector<ListFilterChoice>& listFilterChoices();

// The categories folded on a new screen.
std::set<std::string> initialCollapsed();

// Only the exact words "high", "low" and "abnormal" flag a row.
bool isFlaggedWord(const std::optional<std::string>& flag);

// The rows that pass the search text and the list filter ("all", "flagged", "charted"), in
// the model's order.
std::vector<const Analyte*> visibleRows(const std::vector<Analyte>& analytes, std::string_view filter,
                                        std::string_view listFilter);

struct CategorySection {
    LabCategory category;
    std::vector<const Analyte*> rows;  // most numeric values first, then most readings
    bool folded = false;               // as shown
    std::size_t flagged = 0;

    bool operator==(const CategorySection&) const = default;
};

// The sections of the visible rows, in category order, leaving out categories without rows.
// A category is shown folded only while it is in `collapsed` and neither a search nor a list
// filter is active.
std::vector<CategorySection> sections(const std::vector<const Analyte*>& visible, const std::set<std::string>& collapsed,
                                      std::string_view filter, std::string_view listFilter);

// "Lipids, 4 results, collapsed".
std::string headerAccessibilityLabel(const CategorySection& section);
// "2 flagged in the latest document".
std::string flaggedHelp(std::size_t flagged);

// The detail side's empty state when nothing is selected.
std::string emptyDetailDescription(std::size_t analytes);

}  // namespace zeltara::labs
