/*
 * Computes the Compare menu as plain data from the analytes and the current selection. compareMenu
 * first narrows the analytes to candidates, and both the suggestions and the submenus draw only on
 * those, so a suggested name that the data lack is left out. A name can stand under the
 * suggestions and again in its category.
 */
#include "Zeltara/Labs/CompareMenu.hpp"

#include <algorithm>

namespace zeltara::labs {

const std::map<std::string, std::vector<std::string>, std::less<>>& suggestedPairs() {
    // Built on the first call and shared afterwards. The names are compared exactly, so a renamed
    // measurement silently loses its suggestions.
    static const std::map<std::string, std::vector<std::string>, std::less<>> pairs{
        {"Weight", {"Resting heart rate", "HbA1c", "Blood pressure systolic", "Glucose"}},
        {"HbA1c", {"Glucose", "Weight"}},
        {"Glucose", {"HbA1c", "Weight"}},
        {"LDL cholesterol", {"HDL cholesterol", "Triglycerides", "Total cholesterol", "Weight"}},
        {"Blood pressure systolic", {"Blood pressure diastolic", "Weight", "Resting heart rate"}},
        {"Blood pressure diastolic", {"Blood pressure systolic", "Weight"}},
        {"Resting heart rate", {"Weight", "Heart rate variability (SDNN)", "VO2 max"}},
        {"Creatinine", {"eGFR"}},
        {"eGFR", {"Creatinine"}},
        {"ALT", {"GGT", "AST", "Weight"}},
        {"GGT", {"ALT", "Weight"}},
    };
    return pairs;
}

CompareMenuContent compareMenu(const std::vector<Analyte>& analytes, const std::string& selected,
                               const std::optional<std::string>& compareMetric) {
    CompareMenuContent menu;
    menu.label = compareMetric ? "vs " + *compareMetric : "Compare";
    menu.stopComparing = compareMetric.has_value();

    std::vector<const Analyte*> candidates;
    for (const Analyte& analyte : analytes) {
        // At least two numeric values are required; the selected measurement is not offered
        // against itself.
        if (!analyte.record && analyte.numericCount > 1 && analyte.name != selected) candidates.push_back(&analyte);
    }
    const auto isCandidate = [&](const std::string& name) {
        return std::any_of(candidates.begin(), candidates.end(), [&](const Analyte* a) { return a->name == name; });
    };
    if (const auto pairs = suggestedPairs().find(selected); pairs != suggestedPairs().end()) {
        for (const std::string& name : pairs->second) {
            if (isCandidate(name)) menu.suggested.push_back(name);
        }
    }
    // Submenus follow the order of allCases, and names inside them the order of the analytes.
    // Empty categories are dropped.
    for (const LabCategory& category : LabCategory::allCases()) {
        if (category == LabCategory::urine || category == LabCategory::other) continue;
        CompareSubmenu submenu{category, {}};
        for (const Analyte* candidate : candidates) {
            if (candidate->category == category) submenu.names.push_back(candidate->name);
        }
        if (!submenu.names.empty()) menu.categories.push_back(std::move(submenu));
    }
    return menu;
}

}  // namespace zeltara::labs
