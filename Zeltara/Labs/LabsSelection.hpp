#pragma once

// The rules of what Labs & Vitals selects and loads: the default selection, the redirect of a
// glucose wording to the family's chart, what a change of selection does to the meal filter,
// which names a load reads, and what the detail side shows. Plain functions.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/MealTime.hpp"

namespace zeltara::labs {

// "HbA1c" when the list has it, else the first row; none without rows.
std::optional<std::string> defaultSelection(const std::vector<Analyte>& analytes);

// A member of a family selected from outside the list: the family's name, and the meal filter
// to open it with (the member's meal time; empty when the name states none).
struct FamilyRedirect {
    std::string family;
    std::set<MealTime> meals;
    bool operator==(const FamilyRedirect&) const = default;
};
std::optional<FamilyRedirect> familyRedirect(const std::optional<std::string>& selected);

// After the selection changed from `before` to `after` (no redirect): whether the meal filter
// is kept — only when `after` is the family of `before`, which the redirect has just done.
bool keepsMeals(const std::optional<std::string>& before, const std::optional<std::string>& after);

// What one load reads, and what it was started for. A result is shown only while its key is
// still the screen's: the same names and the same library revision.
struct LoadKey {
    std::optional<std::string> name;     // the selected measurement to load, none for none
    std::optional<std::string> compare;  // the compared one, none for none
    std::int64_t revision = 0;
    bool operator==(const LoadKey&) const = default;
};
LoadKey loadKey(const std::optional<std::string>& selected, const std::optional<std::string>& compare,
                std::int64_t revision);

// The Apple Health record of the selected row ("ecg", "events"), if it has one.
std::optional<std::string> recordOf(const std::vector<Analyte>& analytes, const std::optional<std::string>& selected);

enum class DetailSide { healthRecord, pane, progress, empty };
DetailSide detailSide(const std::vector<Analyte>& analytes, const std::optional<std::string>& selected,
                      const std::optional<std::string>& loadedName);

}  // namespace zeltara::labs
