/*
 * Turns the model's analytes into the sections the results list shows, and words the texts around
 * them. The work runs in two steps: visibleRows drops rows by list filter and search text, then
 * sections groups the remaining pointers by category, sorts them and counts the flagged ones.
 * Nothing is stored between calls, so the caller passes the same search text and list filter to
 * both steps.
 */
#include "Zeltara/Labs/LabsList.hpp"

#include <algorithm>

#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::labs {

const std::vector<ListFilterChoice>& listFilterChoices() {
    static const std::vector<ListFilterChoice> choices{
        {"all", "All"}, {"flagged", "Flagged"}, {"charted", "With a trend"}};
    return choices;
}

std::set<std::string> initialCollapsed() {
    return {std::string(LabCategory(LabCategory::urine).id()), std::string(LabCategory(LabCategory::other).id())};
}

bool isFlaggedWord(const std::optional<std::string>& flag) {
    return flag && (*flag == "high" || *flag == "low" || *flag == "abnormal");
}

namespace {

// A health record row, or one with a single numeric value, does not count as charted. A value
// outside the three known ones keeps no row at all.
bool passesListFilter(const Analyte& analyte, std::string_view listFilter) {
    if (listFilter == "all") return true;
    if (listFilter == "flagged") return isFlaggedWord(analyte.latestFlag);
    if (listFilter == "charted") return !analyte.record && analyte.numericCount >= 2;
    return false;
}

}  // namespace

// The result points into `analytes`, so that vector must outlive the rows and stay unchanged while
// they are used. A search matches the name or the category id: "lip" keeps every Lipids row that
// passes the list filter.
std::vector<const Analyte*> visibleRows(const std::vector<Analyte>& analytes, std::string_view filter,
                                        std::string_view listFilter) {
    std::vector<const Analyte*> rows;
    // Case only: "Glukóza" is not found by "glukoza". The text is taken as typed, blanks included.
    const std::string folded = filter.empty() ? std::string() : zelt::text::fold(filter, true, false);
    for (const Analyte& analyte : analytes) {
        if (!passesListFilter(analyte, listFilter)) continue;
        if (!folded.empty() && zelt::text::fold(analyte.name, true, false).find(folded) == std::string::npos &&
            zelt::text::fold(analyte.category.id(), true, false).find(folded) == std::string::npos) {
            continue;
        }
        rows.push_back(&analyte);
    }
    return rows;
}

std::vector<CategorySection> sections(const std::vector<const Analyte*>& visible, const std::set<std::string>& collapsed,
                                      std::string_view filter, std::string_view listFilter) {
    const bool narrowed = !filter.empty() || listFilter != "all";
    std::vector<CategorySection> out;
    for (const LabCategory& category : LabCategory::allCases()) {
        CategorySection section{category, {}, false, 0};
        for (const Analyte* row : visible) {
            if (row->category == category) section.rows.push_back(row);
        }
        if (section.rows.empty()) continue;
        // With numericCount/count pairs 5/5, 0/9 and 5/7 the order becomes 5/7, 5/5, 0/9. Full
        // ties keep the model's order because the sort is stable.
        std::stable_sort(section.rows.begin(), section.rows.end(), [](const Analyte* a, const Analyte* b) {
            if (a->numericCount != b->numericCount) return a->numericCount > b->numericCount;
            return a->count > b->count;
        });
        section.folded = !narrowed && collapsed.contains(std::string(category.id()));
        // Counted over the rows left after filtering, not over the whole category.
        section.flagged = static_cast<std::size_t>(std::count_if(
            section.rows.begin(), section.rows.end(), [](const Analyte* row) { return isFlaggedWord(row->latestFlag); }));
        out.push_back(std::move(section));
    }
    return out;
}

std::string headerAccessibilityLabel(const CategorySection& section) {
    return std::string(section.category.id()) + ", " + zelt::text::counted(static_cast<std::int64_t>(section.rows.size()), "result") + ", " +
           (section.folded ? "collapsed" : "expanded");
}

std::string flaggedHelp(std::size_t flagged) { return std::to_string(flagged) + " flagged in the latest document"; }

std::string emptyDetailDescription(std::size_t analytes) {
    if (analytes == 0) return "Lab values appear after documents are processed.";
    return zelt::text::counted(static_cast<std::int64_t>(analytes), "different measurement") + " found in your documents and Apple Health.";
}

}  // namespace zeltara::labs
